#include "app/scan_worker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/model_server_probes.h"
#include "base/text_keys.h"
#include "identify/port_rules.h"
#include "identify/register_device.h"
#include "model/device_cache.h"
#include "model/host_caches.h"
#include "model/local_address.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "probes/dhcp_listener.h"
#include "probes/engine_core.h"
#include "probes/host_names.h"
#include "probes/neighbours.h"
#include "probes/os_guess.h"
#include "probes/port_scan.h"
#include "probes/service_probes.h"
#include "probes/smb_name.h"

namespace tarvolis {

namespace {

constexpr int kResolveTries = 2;
constexpr int kResolveGapMs = 300;
constexpr int64_t kPausePollMs = 50;
constexpr int32_t kRescanEveryCycles = 5;
constexpr TextView kNameOnlyVendor = u"(solo mDNS - MAC non disponibile)";

// Buffers that live for the whole worker thread; each is cleared before use.
struct WorkerBuffers {
  std::array<char, 32> mac{};
  std::array<char, 1024> names{};
  std::array<char, 64> os{};
};

template <size_t N>
void Clear(std::array<char, N>& buffer) {
  buffer.fill(0);
}

// The front task of the queue, or nothing when it is empty.
std::optional<TScanTask> TakeNextTask() {
  ScopedLock lock(Mutexes().QueueMutex);
  auto& queue = Shared().ScanQueue;
  if (queue.empty()) return std::nullopt;
  TScanTask task = std::move(queue.front());
  queue.pop_front();
  return task;
}

void CountDone() {
  ScopedLock lock(Mutexes().StatusMutex);
  ++Shared().ScanDone;
}

int32_t PortCount(TextView ports) {
  if (ports.empty() || StartsWith(ports, u"Nessuna")) return 0;
  return static_cast<int32_t>(Split(ports, u",").size());
}

// What the port step found: the list, whether it is to be stored, and the two banners.
struct PortResult {
  int32_t mode = 0;  // 0: the stored list was reused
  Text ports;
  Text ssh;
  Text tuya;
};

// The port decision (under StatusMutex) and the scan (without it).
PortResult ScanPorts(const std::string& ip, TextView mac, const ScanWorkerEngine& engine) {
  PortResult result;
  Text stored;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& t = Devices();
    const int32_t slot = SlotOfMac(mac);
    const bool has = slot != kNoSlot;
    result.mode = PortScanMode(has, has ? t.DevicePortsCycle[slot] : 0,
                               has ? t.DevicePortsValid[slot] : 0, Shared().CycleNumber.load());
    if (has) stored = t.DevicePorts[slot];
  }
  if (result.mode == 0) {
    result.ports = stored;
    return result;
  }
  std::array<char, 512> list{};
  engine.scan_port_list(ip.c_str(), list.data(), static_cast<int32_t>(list.size()), result.mode);
  result.ports = MergeOpenPorts(stored, Trim(EngineText(list.data(), list.size())));
  if (PortCount(result.ports) == 0) return result;
  std::array<char, 256> banner{};
  if (PortListHas(result.ports, 22) &&
      engine.grab_ssh_banner(ip.c_str(), banner.data(), static_cast<int32_t>(banner.size())) == 1)
    result.ssh = Trim(EngineText(banner.data(), banner.size()));
  Clear(banner);
  if (PortListHas(result.ports, 6668) &&
      engine.probe_tuya(ip.c_str(), banner.data(), static_cast<int32_t>(banner.size())) == 1)
    result.tuya = Trim(EngineText(banner.data(), banner.size()));
  return result;
}

// Registers the probed device and applies its ports to the slot registered for it.
void RegisterProbed(TDeviceInfo& info, const PortResult& found) {
  ScopedLock lock(Mutexes().StatusMutex);
  RegisterSeenDevice(info);
  const int32_t slot = SlotOfMac(info.mac);
  if (slot == kNoSlot) return;
  DeviceTable& t = Devices();
  if (found.mode != 0) {
    t.DevicePorts[slot] = found.ports;
    t.DevicePortsCycle[slot] = Shared().CycleNumber.load();
    t.DevicePortsValid[slot] = found.mode == kExtraPortsMode ? 1 : 0;
  }
  const TextView ports = found.ports;
  if (PortCount(ports) > 0) {
    ApplyApplePortRule(slot, ports);
    if (PortListHas(ports, 6100)) ApplyAndroidPort6100Rule(slot);
    ApplyAmazonFireTvRule(slot);
    ApplyPort5000(slot, ports);
    ApplyHpDesktopRule(slot, ports);
  }
  if (PortListHas(ports, 8081)) ApplyEspressifRule(slot);
  ApplyZimaServerRule(slot);
  ApplySshBannerRule(slot, found.ssh);
  if (!found.tuya.empty())
    t.DeviceProbeNames[slot] = MergeUniqueList(t.DeviceProbeNames[slot], found.tuya);
  UpdateDeviceCacheEntry(slot);
}

// A host that gave no hardware address: marked offline; registered by name only when the engine
// still has a name for it and no slot holds the address.
void ProbeHostWithoutMac(int32_t slot, TextView ipText, const std::string& ip,
                         WorkerBuffers& buffers, const ScanWorkerEngine& engine) {
  MarkDeviceOffline(ipText);
  Clear(buffers.names);
  SetWorkerState(slot, kPhaseMdnsCacheModel, ipText);
  if (engine.get_cached_host_name(ip.c_str(), buffers.names.data(), 256) != 1) return;
  const Text name = EngineText(buffers.names.data(), buffers.names.size());
  if (name.empty() || name == ipText || IsIpInTable(ipText) != 0) return;
  TDeviceInfo info;
  info.ip = Text(ipText);
  info.HostName = name;
  info.vendor = Text(kNameOnlyVendor);
  std::array<char, 128> text{};
  if (engine.get_host_info_text(ip.c_str(), text.data(), static_cast<int32_t>(text.size())) == 1)
    info.model = EngineText(text.data(), text.size());
  ScopedLock lock(Mutexes().StatusMutex);
  RegisterSeenDevice(info);
}

void ProbeHost(int32_t slot, TextView ipText, WorkerBuffers& buffers,
               const ScanWorkerEngine& engine) {
  const std::string ip = TextToBytes(ipText);
  SetWorkerState(slot, kPhaseArpPresence, ipText);
  Clear(buffers.mac);
  int found = engine.resolve_mac(ip.c_str(), buffers.mac.data(), kResolveTries, kResolveGapMs);
  // A resolved address that the neighbour table does not hold as reachable must answer afresh.
  if (found == 1 && engine.has_neighbour_api() == 1 &&
      engine.neighbour_state(ip.c_str()) != kNeighbourReachable) {
    Clear(buffers.mac);
    found = engine.arp_mac_string(ip.c_str(), buffers.mac.data());
  }
  if (found != 1) {
    ProbeHostWithoutMac(slot, ipText, ip, buffers, engine);
    return;
  }
  const Text mac = EngineText(buffers.mac.data(), buffers.mac.size());
  if (!IsUsableMac(mac)) return;
  const std::string macBytes = TextToBytes(mac);

  SetWorkerState(slot, kPhaseHostName, ipText);
  Clear(buffers.names);
  engine.resolve_host_name(ip.c_str(), buffers.names.data(),
                           static_cast<int32_t>(buffers.names.size()));
  SetWorkerState(slot, kPhaseOsGuess, ipText);
  Clear(buffers.os);
  engine.guess_os_for_ip(ip.c_str(), buffers.os.data(), static_cast<int32_t>(buffers.os.size()));

  TDeviceInfo info;
  info.ip = Text(ipText);
  info.mac = mac;
  info.HostName = EngineText(buffers.names.data(), buffers.names.size());
  info.vendor = VendorForMac(mac);
  info.os = OsCodeFromText(EngineText(buffers.os.data(), buffers.os.size()));

  SetWorkerState(slot, kPhaseModel, ipText);
  info.model = Trim(engine.probe_model_text(ipText));
  SetWorkerState(slot, kPhaseHttpServerBanner, ipText);
  info.httpServer = engine.probe_http_server_text(ipText);
  SetWorkerState(slot, kPhaseSmbDhcpFallback, ipText);

  std::array<char, 128> text{};
  const int32_t textSize = static_cast<int32_t>(text.size());
  if (engine.smb_ntlm_host_name(ip.c_str(), text.data(), textSize) == 1)
    info.HostName = MergeNameLists(info.HostName, EngineText(text.data(), text.size()), ipText);
  Clear(text);
  if (engine.dhcp_name_for_mac(macBytes.c_str(), text.data(), textSize) == 1) {
    const Text name = EngineText(text.data(), text.size());
    info.HostName = MergeNameLists(info.HostName, name, ipText);
    AddHostCacheName(mac, name);
  }
  if (Trim(info.HostName).empty() || info.HostName == ipText) {
    Text cached = LookupHostCache(mac);
    if (!cached.empty()) info.HostName = std::move(cached);
  }
  Clear(text);
  if (engine.dhcp_vendor_for_mac(macBytes.c_str(), text.data(), textSize) == 1) {
    info.vclass = Trim(EngineText(text.data(), text.size()));
    if (!info.vclass.empty()) AddDhcpVendor(mac, info.vclass);
  } else {
    info.vclass = LookupDhcpVendor(mac);
  }
  if (!info.vclass.empty() && info.model.empty()) info.model = info.vclass;
  FillFromDeviceCache(info);

  if (!info.HostName.empty() && info.HostName != ipText) {
    SetWorkerState(slot, kPhaseOsWithHostName, ipText);
    Clear(buffers.os);
    const std::string names = TextToBytes(info.HostName);
    if (engine.guess_os(ip.c_str(), names.c_str(), buffers.os.data(),
                        static_cast<int32_t>(buffers.os.size())) == 1)
      info.os = OsCodeFromText(EngineText(buffers.os.data(), buffers.os.size()));
  }
  SetWorkerState(slot, kPhaseDhcpVendorClass, ipText);
  SetWorkerState(slot, kPhaseRandomMac, ipText);
  info.os = OsForDeviceInfo(info, ipText, engine.os_refine);

  SetWorkerState(slot, kPhaseFullTcpScan, ipText);
  const PortResult ports = ScanPorts(ip, mac, engine);
  RegisterProbed(info, ports);
}

}  // namespace

const ScanWorkerEngine& DefaultScanWorkerEngine() {
  static const ScanWorkerEngine engine{
      &::ResolveMac,       &::HasNeighbourApi,   &::NeighbourState,   &::ArpMacString,
      &::GetCachedHostName, &::GetHostInfoText,  &::ResolveHostName,  &::GuessOsForIp,
      &ProbeModelText,     &ProbeHttpServerText, &::SmbNtlmHostName,  &::DhcpNameForMac,
      &::DhcpVendorForMac, &::GuessOs,           &::ScanPortList,     &::GrabSshBanner,
      &::ProbeTuya,        DefaultOsRefineEngine(),
  };
  return engine;
}

void ScanWorkerThread(TWorkerContext ctx) { RunScanWorker(ctx, DefaultScanWorkerEngine()); }

void RunScanWorker(TWorkerContext ctx, const ScanWorkerEngine& engine) {
  WorkerBuffers buffers;
  SharedState& shared = Shared();
  for (;;) {
    while (shared.Paused.load() && !TerminationRequested()) SleepMs(kPausePollMs);
    std::optional<TScanTask> task = TakeNextTask();
    if (!task) return;
    // Only hosts of the local /24 are probed.
    if (!IsProbedAddress(task->ip)) {
      CountDone();
      continue;
    }
    ProbeHost(ctx.slot, task->ip, buffers, engine);
    CountDone();
    ClearWorkerState(ctx.slot);
  }
}

void SetWorkerState(int32_t slot, int32_t phase, TextView ip) {
  if (slot < 0 || slot >= WorkerCount) return;
  ScopedLock lock(Mutexes().StatusMutex);
  SharedState& s = Shared();
  s.WorkerState[slot] = phase;
  s.WorkerIp[slot].assign(ip);
  s.WorkerSince[slot] = NowMs();
}

void ClearWorkerState(int32_t slot) {
  if (slot < 0 || slot >= WorkerCount) return;
  ScopedLock lock(Mutexes().StatusMutex);
  SharedState& s = Shared();
  s.WorkerState[slot] = kPhaseIdle;
  s.WorkerIp[slot].clear();
  s.WorkerSince[slot] = 0;
}

void MarkDeviceOffline(TextView ip) {
  if (ip.empty()) return;
  ScopedLock lock(Mutexes().StatusMutex);
  const int32_t slot = SlotOfIp(ip);
  if (slot == kNoSlot) return;
  Devices().DeviceState[slot] = kDeviceNotSeen;
  Devices().DeviceAnswered[slot] = 0;
}

Text MergeOpenPorts(TextView first, TextView second) {
  std::vector<int32_t> ports;
  for (TextView list : {first, second}) {
    if (IsNoPortText(list)) continue;
    for (int32_t port : PortListPorts(list))
      if (std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
  }
  if (ports.empty()) return Text(kNoOpenPortText);
  Text merged;
  for (int32_t port : ports) {
    if (!merged.empty()) merged += u", ";
    merged += AsciiText(std::to_string(port).c_str());
  }
  return merged;
}

void FillFromDeviceCache(TDeviceInfo& info) {
  if (!IsLocallyAdministeredMac(info.mac)) FillDeviceInfoFromCache(info);
}

int32_t OsForDeviceInfo(const TDeviceInfo& info, TextView ip, const OsRefineEngine& engine) {
  if (info.mac.empty() || !IsLocallyAdministeredMac(info.mac)) return info.os;
  return RefineDeviceOs(info, ip, engine);
}

void ApplyPort5000(int32_t slot, TextView ports) {
  if (slot < 0 || slot >= Devices().DeviceCount.load()) return;
  if (PortListHas(ports, 5000)) ApplyPort5000Rule(slot);
}

int32_t PortScanMode(bool hasSlot, int32_t portsCycle, int32_t portsValid, int32_t cycleNumber) {
  if (!hasSlot || portsCycle <= 0) return 1;
  if (portsValid == 1)
    return cycleNumber % kRescanEveryCycles == 0 && portsCycle != cycleNumber ? 1 : 0;
  return portsCycle < cycleNumber ? kExtraPortsMode : 0;
}

}  // namespace tarvolis
