#include "model/slot_snapshot.h"

#include "model/device_table.h"

namespace tarvolis {

bool TakeSlotSnapshot(int32_t slot, SlotSnapshot& s) {
  const DeviceTable& t = Devices();
  bool changed = false;
  const auto take = [&changed](Text& to, const Text& from) { changed |= TakeText(to, from); };
  s.type = t.DeviceType[slot];
  s.state = t.DeviceState[slot];
  s.answered = t.DeviceAnswered[slot];
  s.trusted = t.DeviceTrusted[slot];
  s.observed = t.DeviceObserved[slot];
  take(s.ip, t.DeviceIp[slot]);
  take(s.mac, t.DeviceMac[slot]);
  take(s.hostNames, t.DeviceHostNames[slot]);
  take(s.vendor, t.DeviceVendor[slot]);
  take(s.descriptionShown, t.DeviceDescriptionShown[slot]);
  take(s.firstSeen, t.DeviceFirstSeen[slot]);
  take(s.model, t.DeviceModel[slot]);
  take(s.httpServer, t.DeviceHttpServer[slot]);
  take(s.dhcpClass, t.DeviceDhcpClass[slot]);
  take(s.probeNames, t.DeviceProbeNames[slot]);
  take(s.identifiedName, t.DeviceIdentifiedName[slot]);
  s.osAssigned = t.DeviceOsAssigned[slot];
  s.osScan = t.DeviceOsScan[slot];
  s.osFinal = t.DeviceOsFinal[slot];
  return changed;
}

SlotSnapshot SnapshotOfSlot(int32_t slot) {
  SlotSnapshot s;
  TakeSlotSnapshot(slot, s);
  return s;
}

}  // namespace tarvolis
