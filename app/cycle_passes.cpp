#include "app/cycle_passes.h"

#include <array>
#include <string>

#include "base/text_keys.h"
#include "identify/register_device.h"
#include "model/local_address.h"
#include "model/mutexes.h"
#include "model/oui_database.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/files.h"
#include "probes/engine_core.h"
#include "probes/neighbours.h"
#include "probes/passive_listener.h"
#include "screen/button_bar.h"

namespace tarvolis {
namespace {

constexpr TextView kMulticastOnlyVendor = u"(solo annuncio multicast)";

// 1 when some slot at ip already answered in this cycle. The caller holds StatusMutex.
bool AnsweredThisCycle(TextView ip) {
  const DeviceTable& d = Devices();
  for (int32_t i = 0; i < d.DeviceCount.load(); ++i)
    if (d.DeviceIp[i] == ip && d.DeviceAnswered[i] == 1) return true;
  return false;
}

}  // namespace

void OnNeighbourEntry(const char* ipText, const char* macText, int state) {
  if (ipText == nullptr || macText == nullptr) return;
  const Text ip = AsciiText(ipText);
  const Text mac = AsciiText(macText);
  if (!IsProbedAddress(ip)) return;
  if (!IsUsableMac(mac) || IsMacMissingCycles(mac) == 1) return;
  TDeviceInfo info;
  info.ip = ip;
  info.mac = mac;
  info.HostName = ip;
  info.vendor = VendorForMac(mac);
  ScopedLock lock(Mutexes().StatusMutex);
  RegisterDevice(info, 0, state);
}

int32_t IsMacMissingCycles(TextView mac) {
  const Text wanted = Upper(mac);
  ScopedLock lock(Mutexes().StatusMutex);
  const DeviceTable& d = Devices();
  for (int32_t i = 0; i < d.DeviceCount.load(); ++i)
    if (Upper(d.DeviceMac[i]) == wanted) return d.DeviceMissedCycles[i] > 1 ? 1 : 0;
  return 0;
}

void WakeSweepThread(TWakeSweepTask task) {
  const std::string prefix = TextToBytes(task.prefix);
  WakeSweep(prefix.c_str(), task.first, task.last, task.rounds, task.gapMs);
}

const MulticastOnlyEngine& DefaultMulticastOnlyEngine() {
  static const MulticastOnlyEngine engine{&ObservedIpCount, &GetObservedIp, &GetCachedHostName};
  return engine;
}

int32_t AddMulticastOnlyDevices() { return AddMulticastOnlyDevices(DefaultMulticastOnlyEngine()); }

int32_t AddMulticastOnlyDevices(const MulticastOnlyEngine& engine) {
  const Text localIp = ReadLocalIp();
  int32_t registered = 0;
  const int32_t count = engine.observed_ip_count();
  for (int32_t n = 0; n < count; ++n) {
    std::array<char, 32> ipBuffer{};
    std::array<char, 32> macBuffer{};
    if (engine.get_observed_ip(n, ipBuffer.data(), macBuffer.data()) == 0) continue;
    const Text ip = EngineText(ipBuffer.data(), ipBuffer.size());
    if (!IsLocalSubnetHost(ip, localIp) || ip == localIp) continue;
    {
      ScopedLock lock(Mutexes().StatusMutex);
      if (AnsweredThisCycle(ip)) continue;
    }
    std::array<char, 256> nameBuffer{};
    const std::string ipBytes = TextToBytes(ip);
    const Text name = engine.get_cached_host_name(ipBytes.c_str(), nameBuffer.data(), 256) == 1
                          ? EngineText(nameBuffer.data(), nameBuffer.size())
                          : Text();
    const Text mac = EngineText(macBuffer.data(), macBuffer.size());
    if (mac.empty() && (name.empty() || IsIpInTable(ip) != 0)) continue;

    TDeviceInfo info;
    info.ip = ip;
    info.mac = mac;
    info.HostName = name;
    info.vendor = mac.empty() ? Text(kMulticastOnlyVendor) : VendorForMac(mac);
    ScopedLock lock(Mutexes().StatusMutex);
    RegisterSeenDevice(info);
    ++registered;
  }
  return registered;
}

void AgeDevicesAtCycleEnd() {
  ScopedLock lock(Mutexes().StatusMutex);
  DeviceTable& d = Devices();
  const auto& seen = Shared().DevicesThisCycle;
  for (int32_t i = 0; i < d.DeviceCount.load(); ++i) {
    bool wasSeen = false;
    for (const TDeviceInfo& info : seen) {
      if (info.mac == d.DeviceMac[i]) {
        wasSeen = true;
        break;
      }
    }
    if (wasSeen) {
      d.DeviceMissedCycles[i] = 0;
    } else {
      d.DeviceState[i] = kDeviceNotSeen;
      d.DeviceMissedCycles[i] += 1;
    }
  }
}

void ApplyTrustFile() {
  ScopedLock lock(Mutexes().StatusMutex);
  if (FileType(TrustFilePath()) != kFileRegular) return;
  DeviceTable& d = Devices();
  MarkTrustedDevices(d.DeviceMac, d.DeviceHostNames, d.DeviceTrusted, MaxDevices);
}

void StartCycleTable() {
  ScopedLock lock(Mutexes().StatusMutex);
  Shared().DevicesThisCycle.clear();
  DeviceTable& d = Devices();
  const int32_t count = d.DeviceCount.load();
  for (int32_t slot = 0; slot < count && slot < MaxDevices; ++slot) d.DeviceAnswered[slot] = 0;
}

void CloseCycle(const MulticastOnlyEngine& engine) {
  SharedState& s = Shared();
  if ((s.LargeLayoutRequest.load() || Devices().DeviceCount.load() > kLargeLayoutDeviceThreshold) &&
      !s.LargeLayout.load())
    EnterLargeLayout();
  AddMulticastOnlyDevices(engine);
  AgeDevicesAtCycleEnd();
  ApplyTrustFile();
}

}  // namespace tarvolis
