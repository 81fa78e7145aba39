#include "model/device_table.h"

#include "model/mutexes.h"

namespace tarvolis {

Text WorkerPhaseName(int32_t code) {
  static constexpr const char16_t* kNames[] = {
      u"",
      u"ARP persistente / presenza host",
      u"Risoluzione hostname",
      u"Rilevazione sistema operativo",
      u"Rilevazione modello dispositivo",
      u"SMB / DHCP / nome di ripiego",
      u"Rivalutazione OS con hostname",
      u"DHCP Vendor Class",
      u"Classificazione MAC random / Android",
      u"Cache mDNS + modello (host senza ARP)",
      u"Rilevazione HTTP Server banner",
      u"Scansione TCP completa + banner SSH",
  };
  constexpr int32_t count = sizeof(kNames) / sizeof(kNames[0]);
  if (code < 0 || code >= count) return u"fase sconosciuta";
  return kNames[code];
}

namespace {

// First occupied slot whose column value equals text exactly.
int32_t FirstSlotWhere(const DeviceTable::Column<Text>& column, TextView text) {
  const int32_t count = Devices().DeviceCount.load(std::memory_order_relaxed);
  for (int32_t slot = 0; slot < count && slot < MaxDevices; ++slot)
    if (column[slot] == text) return slot;
  return kNoSlot;
}

}  // namespace

int32_t SlotOfIp(TextView ip) { return FirstSlotWhere(Devices().DeviceIp, ip); }

int32_t SlotOfMac(TextView mac) { return FirstSlotWhere(Devices().DeviceMac, mac); }

int32_t IsIpInTable(TextView ip) {
  ScopedLock lock(Mutexes().StatusMutex);
  return SlotOfIp(ip) != kNoSlot ? 1 : 0;
}

}  // namespace tarvolis
