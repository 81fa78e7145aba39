#include "app/panel_tasks.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/model_server_probes.h"
#include "base/text_keys.h"
#include "base/thread_start.h"
#include "identify/model_rules.h"
#include "identify/os_codes.h"
#include "identify/port_rules.h"
#include "model/device_cache.h"
#include "model/local_address.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "probes/engine_core.h"
#include "probes/neighbours.h"
#include "probes/port_scan.h"
#include "probes/service_probes.h"
#include "screen/analysis_panel.h"

namespace tarvolis {
namespace {

constexpr int32_t kPortsBufferSize = 512;
constexpr int32_t kTuyaBufferSize = 256;
constexpr int32_t k8081BufferSize = 1024;
constexpr int32_t kSshBufferSize = 256;
constexpr int32_t kMacBufferSize = 64;
constexpr int kHandshakeMs = 250;
constexpr int kMaxHandshakes = 12;
constexpr int kHttpConnectMs = 2000;
constexpr int kHttpReplyMs = 2000;
constexpr int kHttpMaxLines = 3;
constexpr size_t kHttpMaxLineBytes = 2048;
constexpr int32_t kOsSpecificLinuxFirst = kOsLinuxEmbedded;
constexpr int32_t kOsSpecificLinuxLast = kOsFedora;

// Views of literals: the task threads are detached and may still post while the process exits,
// after every namespace-scope object has been destroyed.
constexpr TextView kSshClosedText = u"Chiusa / Non Rilevata";

// The number of task threads started and not yet ended, so that tests can wait for them. Made
// once and never destroyed, like everything a detached thread touches.
struct RunningTasks {
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;
};

RunningTasks& Running() {
  static RunningTasks* running = new RunningTasks();
  return *running;
}

void TaskStarting() {
  RunningTasks& r = Running();
  std::lock_guard<std::mutex> lock(r.mutex);
  ++r.count;
}

void TaskEnded() {
  RunningTasks& r = Running();
  std::lock_guard<std::mutex> lock(r.mutex);
  --r.count;
  r.ended.notify_all();
}

// Runs body(arg) on a new detached thread that is counted in Running() until body returns.
template <typename Arg>
bool StartCounted(void (*body)(Arg), Arg arg) {
  TaskStarting();
  const bool started = StartDetachedThread([body, a = std::move(arg)]() mutable {
    body(std::move(a));
    TaskEnded();
  });
  if (!started) TaskEnded();
  return started;
}

void RealSleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

PanelProbeEngine& Engine() {
  static PanelProbeEngine engine = RealPanelProbes();
  return engine;
}

// The panel takes every engine text as UTF-8.
template <size_t N>
Text PanelText(const char (&buffer)[N]) {
  return EngineText(buffer, N, EngineCoding::Utf8);
}

// A port list that names at least one port (not empty, not a "Nessuna..." text).
bool ListNamesPorts(TextView list) { return !list.empty() && !StartsWith(list, u"Nessuna"); }

// The "," items of a list, untrimmed.
std::vector<Text> ListItems(TextView list) {
  std::vector<Text> items;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(u',', start);
    items.emplace_back(list.substr(start, comma == TextView::npos ? TextView::npos : comma - start));
    if (comma == TextView::npos) break;
    start = comma + 1;
  }
  return items;
}

// True while the panel still shows the opening the task was started for; StatusMutex held.
bool GenerationCurrent(int32_t generation) { return Panel().PanelGeneration == generation; }

bool SlotValid(int32_t slot) { return slot >= 0 && slot < Devices().DeviceCount.load(); }

void SetStimPhase(TextView phase) {
  ScopedLock lock(Mutexes().StatusMutex);
  PanelTasks().StimPhaseText = Text(phase);
}

// The pop-up scan's port list: the stored one of an earlier scan, else a fresh scan whose result
// is stored in the slot whatever the panel does meanwhile.
struct PortListResult {
  Text list;
  int count = 0;
};

PortListResult PopupPortList(const Text& ip, const std::string& address) {
  PortListResult result;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& table = Devices();
    const int32_t count = table.DeviceCount.load();
    for (int32_t s = 0; s < count; ++s) {
      if (table.DeviceIp[s] != ip || table.DevicePortsCycle[s] <= 0) continue;
      result.list = table.DevicePorts[s];
      result.count =
          ListNamesPorts(result.list) ? static_cast<int>(ListItems(result.list).size()) : 0;
      return result;
    }
  }
  char out[kPortsBufferSize] = {};
  result.count = Engine().ScanKnownPorts(address.c_str(), out, sizeof out);
  result.list = Trim(PanelText(out));
  ScopedLock lock(Mutexes().StatusMutex);
  const int32_t slot = SlotOfIp(ip);
  if (slot != kNoSlot) {
    DeviceTable& table = Devices();
    table.DevicePorts[slot] = result.list;
    table.DevicePortsCycle[slot] = Shared().CycleNumber.load();
    table.DevicePortsValid[slot] = 1;
  }
  return result;
}

}  // namespace

PanelProbeEngine RealPanelProbes() {
  PanelProbeEngine engine{};
  engine.ScanKnownPorts = &::ScanKnownPorts;
  engine.ProbeTuya = &::ProbeTuya;
  engine.GrabBanner8081 = &::GrabBanner8081;
  engine.GrabSshBanner = &::GrabSshBanner;
  engine.ArpMacString = &::ArpMacString;
  engine.TcpConnectState = &::TcpConnectState;
  engine.IcmpPing = &::IcmpPing;
  engine.HttpPort80Probe = &HttpPort80Probe;
  engine.ProbeHttpServerText = &ProbeHttpServerText;
  engine.ProbeModelText = &ProbeModelText;
  engine.SleepMs = &RealSleepMs;
  return engine;
}

void SetPanelProbesForTest(const PanelProbeEngine& engine) { Engine() = engine; }

void PopupScanThread(TPopupScanTask_Async task) {
  const Text& ip = task.ip;
  PanelTaskState& tasks = PanelTasks();
  if (!IsProbedAddress(ip)) {
    ScopedLock lock(Mutexes().StatusMutex);
    if (GenerationCurrent(task.generation)) {
      tasks.PopupPortsText = u"Scansione porte saltata (Dispositivo ARP non 192.x)";
      tasks.PopupSshText = u"Disattivata";
    }
    return;
  }
  const std::string address = TextToBytes(ip);
  const PortListResult ports = PopupPortList(ip, address);
  const Text& list = ports.list;

  if (ports.count <= 0) {
    ScopedLock lock(Mutexes().StatusMutex);
    if (GenerationCurrent(task.generation)) {
      tasks.Popup8081Text.clear();
      tasks.PopupPortsText = kNoOpenPortText;
      tasks.PopupSshText = kSshClosedText;
    }
    return;
  }

  Text tuya;
  if (PortListHas(list, 6668)) {
    char out[kTuyaBufferSize] = {};
    if (Engine().ProbeTuya(address.c_str(), out, sizeof out) == 1) tuya = Trim(PanelText(out));
  }
  Text banner8081;
  if (PortListHas(list, 8081)) {
    char out[k8081BufferSize] = {};
    if (Engine().GrabBanner8081(address.c_str(), out, sizeof out) == 1) {
      banner8081 = Trim(PanelText(out));
    }
  }

  {
    ScopedLock lock(Mutexes().StatusMutex);
    if (GenerationCurrent(task.generation)) {
      tasks.Popup8081Text = banner8081;
      tasks.PopupPortsText = PortsSummary(list);
      const int32_t slot = SlotOfIp(ip);
      if (slot != kNoSlot) {
        ApplyApplePortRule(slot, list);
        if (SlotValid(slot)) {
          if (PortListHas(list, 6100)) ApplyAndroidPort6100Rule(slot);
          ApplyAmazonFireTvRule(slot);
          if (PortListHas(list, 8081)) ApplyEspressifRule(slot);
        }
        ApplyHpDesktopRule(slot, list);
        if (SlotValid(slot)) ApplyZimaServerRule(slot);
        if (!tuya.empty()) {
          Text& names = Devices().DeviceProbeNames[slot];
          names = MergeUniqueList(names, tuya);
          tasks.PanelProbeNames = names;
        }
        if (SlotValid(slot)) UpdateDeviceCacheEntry(slot);
      }
    }
  }

  if (PortListHas(list, 80)) {
    const Text preview = Engine().HttpPort80Probe(ip);
    ScopedLock lock(Mutexes().StatusMutex);
    if (GenerationCurrent(task.generation)) tasks.PopupHttpText = preview;
  }

  if (!PortListHas(list, 22)) {
    ScopedLock lock(Mutexes().StatusMutex);
    if (GenerationCurrent(task.generation)) tasks.PopupSshText = kSshClosedText;
    return;
  }
  char out[kSshBufferSize] = {};
  if (Engine().GrabSshBanner(address.c_str(), out, sizeof out) != 1) {
    ScopedLock lock(Mutexes().StatusMutex);
    if (GenerationCurrent(task.generation)) {
      tasks.PopupSshText = u"Porta 22 Aperta (Banner non presente)";
    }
    return;
  }
  const Text banner = PanelText(out);
  ScopedLock lock(Mutexes().StatusMutex);
  if (!GenerationCurrent(task.generation)) return;
  tasks.PopupSshText = banner;
  const int32_t slot = SlotOfIp(ip);
  if (slot == kNoSlot) return;
  ApplySshBannerRule(slot, banner);
  if (SlotValid(slot)) UpdateDeviceCacheEntry(slot);
}

void DeviceStimThread(TDeviceStimTask task) {
  const Text& ip = task.ip;
  const std::string address = TextToBytes(ip);
  const PanelProbeEngine& engine = Engine();
  bool answers = false;

  SetStimPhase(u"ARP / presenza...");
  for (int i = 0; i < 3; ++i) {
    char mac[kMacBufferSize] = {};
    if (engine.ArpMacString(address.c_str(), mac) == 1) answers = true;
    engine.SleepMs(120);
  }

  SetStimPhase(u"Sonda porte standard...");
  char first[kPortsBufferSize] = {};
  const int count1 = engine.ScanKnownPorts(address.c_str(), first, sizeof first);
  const Text list1 = Trim(PanelText(first));
  engine.SleepMs(180);
  char second[kPortsBufferSize] = {};
  const int count2 = engine.ScanKnownPorts(address.c_str(), second, sizeof second);
  const Text list2 = Trim(PanelText(second));
  const int best = std::max(count1, count2);
  const Text list = ListNamesPorts(list2) ? list2 : ListNamesPorts(list1) ? list1 : Text();

  if (!list.empty()) {
    SetStimPhase(u"Handshake servizi rilevati...");
    const std::vector<Text> items = ListItems(list);
    const size_t n = std::min<size_t>(items.size(), kMaxHandshakes);
    for (size_t i = 0; i < n; ++i) {
      const int port = PortItemValue(items[i]);
      if (port > 0) engine.TcpConnectState(address.c_str(), port, kHandshakeMs);
      engine.SleepMs(60);
    }
    answers = true;
  }

  Text server, preview, model, ssh, tuya;
  if (best > 0) {
    if (PortListHas(list, 80)) {
      SetStimPhase(u"Richiesta HTTP...");
      server = engine.ProbeHttpServerText(ip);
      preview = IsProbedAddress(ip) ? engine.HttpPort80Probe(ip)
                                 : Text(u"Scansione HTTP saltata (IP non 192.x)");
    }
    SetStimPhase(u"Rilevazione modello...");
    model = engine.ProbeModelText(ip);
    if (PortListHas(list, 22)) {
      char out[kSshBufferSize] = {};
      if (engine.GrabSshBanner(address.c_str(), out, sizeof out) == 1) ssh = Trim(PanelText(out));
    }
    if (PortListHas(list, 6668)) {
      SetStimPhase(u"Sonda protocollo Tuya 6668...");
      char out[kTuyaBufferSize] = {};
      if (engine.ProbeTuya(address.c_str(), out, sizeof out) == 1) tuya = Trim(PanelText(out));
    }
  } else {
    SetStimPhase(u"Rilevazione modello...");
    model = engine.ProbeModelText(ip);
  }
  model = Trim(model);

  ScopedLock lock(Mutexes().StatusMutex);
  PanelTaskState& tasks = PanelTasks();
  if (GenerationCurrent(task.generation) && Panel().PanelIp == ip) {
    if (best > 0) {
      tasks.PopupPortsText = PortsSummary(list);
      if (!preview.empty()) tasks.PopupHttpText = preview;
      if (!ssh.empty()) tasks.PopupSshText = ssh;
    }
    if (!server.empty() || !model.empty() || !ssh.empty() || !tuya.empty()) answers = true;
    const int32_t slot = SlotOfIp(ip);
    if (slot != kNoSlot) {
      DeviceTable& table = Devices();
      if (!list.empty()) {
        table.DevicePorts[slot] = list;
        table.DevicePortsCycle[slot] = Shared().CycleNumber.load();
        table.DevicePortsValid[slot] = 1;
        ApplyApplePortRule(slot, list);
        if (SlotValid(slot)) {
          if (PortListHas(list, 6100)) ApplyAndroidPort6100Rule(slot);
          ApplyAmazonFireTvRule(slot);
        }
        ApplyHpDesktopRule(slot, list);
        if (SlotValid(slot)) ApplyZimaServerRule(slot);
        if (SlotValid(slot) && PortListHas(list, 8081)) ApplyEspressifRule(slot);
      }
      if (!server.empty()) {
        table.DeviceHttpServer[slot] = MergeUniqueList(table.DeviceHttpServer[slot], server);
        const Text upper = UpperTrim(server);
        const int32_t assigned = table.DeviceOsAssigned[slot];
        const bool specificLinux =
            assigned >= kOsSpecificLinuxFirst && assigned <= kOsSpecificLinuxLast;
        if (Contains(upper, u"LINUX") && !Contains(upper, u"ANDROID") && !specificLinux) {
          table.DeviceOsScan[slot] = kOsLinux;
          table.DeviceOsAssigned[slot] = kOsLinux;
          table.DeviceOsFinal[slot] = kOsLinux;
        }
        tasks.PanelProbeNames = table.DeviceProbeNames[slot];
      }
      if (SlotValid(slot)) ApplyOldDlinkCamRule(slot, list);
      if (!model.empty()) table.DeviceModel[slot] = MergeUniqueList(table.DeviceModel[slot], model);
      if (!ssh.empty()) {
        table.DeviceProbeNames[slot] = MergeUniqueList(table.DeviceProbeNames[slot], u"SSH: " + ssh);
      }
      if (!tuya.empty()) {
        table.DeviceProbeNames[slot] = MergeUniqueList(table.DeviceProbeNames[slot], tuya);
      }
      if (SlotValid(slot)) UpdateDeviceCacheEntry(slot);
    }
  }
  tasks.StimGotAnswers = answers ? 1 : 0;
  tasks.StimPhaseText =
      answers ? u"Completata - risposte ricevute" : u"Completata - nessuna nuova risposta";
  tasks.StimBusy = 0;
}

void IcmpTestThread(Text ip) {
  const std::string address = TextToBytes(ip);
  const int ms = Engine().IcmpPing(address.c_str());
  const Text result = ms == -1 ? Text(u"Nessuna risposta ICMP")
                               : u"Risposta in " + Utf8ToText(std::to_string(ms)) + u"ms";
  PanelTaskState& tasks = PanelTasks();
  {
    ScopedLock lock(Mutexes().StatusMutex);
    tasks.IcmpTestResult = result;
  }
  tasks.IcmpTestBusy = 0;
}

bool StartPopupScan(TPopupScanTask_Async task) {
  return StartCounted(&PopupScanThread, std::move(task));
}

bool StartDeviceStim(TDeviceStimTask task) {
  if (StartCounted(&DeviceStimThread, std::move(task))) return true;
  ScopedLock lock(Mutexes().StatusMutex);
  PanelTasks().StimBusy = 0;
  return false;
}

bool StartIcmpTest(Text ip) {
  if (StartCounted(&IcmpTestThread, std::move(ip))) return true;
  PanelTasks().IcmpTestBusy = 0;
  return false;
}

bool WaitForPanelTasksForTest(int ms) {
  RunningTasks& r = Running();
  std::unique_lock<std::mutex> lock(r.mutex);
  return r.ended.wait_for(lock, std::chrono::milliseconds(ms), [&r] { return r.count == 0; });
}

Text ReadHttpPreviewLines(int fd, const Deadline& deadline) {
  std::string pending;
  bool ended = false;
  bool skipping = false;  // dropping the rest of a line that was cut
  int kept = 0;
  Text joined;
  while (kept < kHttpMaxLines && !deadline.Passed()) {
    std::string line;
    bool haveLine = false;
    while (!haveLine) {
      const size_t lf = pending.find('\n');
      if (lf != std::string::npos) {
        line = pending.substr(0, std::min(lf, kHttpMaxLineBytes));
        pending.erase(0, lf + 1);
        haveLine = !skipping;
        skipping = false;
        if (!haveLine) continue;
      } else if (pending.size() >= kHttpMaxLineBytes && !skipping) {
        line = pending.substr(0, kHttpMaxLineBytes);
        pending.clear();
        skipping = true;
        haveLine = true;
      } else if (ended) {
        if (!pending.empty() && !skipping) {
          line.swap(pending);
          haveLine = true;
        }
        pending.clear();
        break;
      } else {
        if (skipping) pending.clear();
        const int events = PollUntil(fd, POLLIN, deadline);
        if (events <= 0) return joined;
        char chunk[1024];
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got > 0) {
          pending.append(chunk, static_cast<size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
          ended = true;
        }
      }
    }
    if (!haveLine) break;
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    const Text text = Utf8ToText(line);
    if (Trim(text).empty()) continue;
    if (kept > 0) joined += u'\n';
    joined += text;
    ++kept;
  }
  return joined;
}

Text HttpPort80Probe(TextView ip) {
  const Text unreachable = u"Impossibile connettersi alla porta 80";
  const std::string address = TextToBytes(ip);
  uint32_t target = 0;
  if (!ParseIpv4(address.c_str(), &target)) return unreachable;
  SocketFd socket;
  if (ConnectTcp(target, 80, kHttpConnectMs, &socket) != ConnectResult::kConnected) {
    return unreachable;
  }
  const std::string request =
      "GET / HTTP/1.1\r\nHost: " + address + "\r\nConnection: close\r\n\r\n";
  SendAll(socket.get(), request.data(), request.size(), Deadline(kHttpConnectMs));
  const Text lines = ReadHttpPreviewLines(socket.get(), Deadline(kHttpReplyMs));
  return lines.empty() ? Text(u"Risposta HTTP vuota") : lines;
}

}  // namespace tarvolis
