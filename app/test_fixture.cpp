#include "app/test_fixture.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/exit_program.h"
#include "app/panel_tasks.h"
#include "app/scan_log.h"
#include "identify/port_rules.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "screen/analysis_panel.h"
#include "screen/button_bar.h"
#include "screen/main_screen.h"

namespace tarvolis {

namespace {

// Set by the fixture's changing_cards key.
bool g_changingCards = false;

bool ParseInt(std::string_view value, int32_t& out) {
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, out);
  return ec == std::errc() && ptr == end;
}

std::string_view TrimLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return line;
}

// Sets one key of the device in `slot`; false for an unknown key or a bad number.
bool SetDeviceKey(DeviceTable& t, int32_t slot, std::string_view key, std::string_view value) {
  struct TextKey {
    const char* name;
    DeviceTable::Column<Text> DeviceTable::*column;
  };
  static const TextKey kTextKeys[] = {
      {"ip", &DeviceTable::DeviceIp},
      {"mac", &DeviceTable::DeviceMac},
      {"host", &DeviceTable::DeviceHostNames},
      {"vendor", &DeviceTable::DeviceVendor},
      {"model", &DeviceTable::DeviceModel},
      {"http", &DeviceTable::DeviceHttpServer},
      {"dhcp", &DeviceTable::DeviceDhcpClass},
      {"probe", &DeviceTable::DeviceProbeNames},
      {"description", &DeviceTable::DeviceDescriptionShown},
      {"first_seen", &DeviceTable::DeviceFirstSeen},
      {"ports", &DeviceTable::DevicePorts},
  };
  struct IntKey {
    const char* name;
    DeviceTable::Column<int32_t> DeviceTable::*column;
  };
  static const IntKey kIntKeys[] = {
      {"state", &DeviceTable::DeviceState},         {"answered", &DeviceTable::DeviceAnswered},
      {"type", &DeviceTable::DeviceType},           {"os_assigned", &DeviceTable::DeviceOsAssigned},
      {"os_scan", &DeviceTable::DeviceOsScan},      {"os_final", &DeviceTable::DeviceOsFinal},
  };
  for (const TextKey& k : kTextKeys) {
    if (key == k.name) {
      (t.*k.column)[slot] = Utf8ToText(value);
      // Ports as if scanned in this cycle: the panel's pop-up scan takes them instead of
      // scanning.
      if (key == "ports") {
        t.DevicePortsCycle[slot] = 1;
        t.DevicePortsValid[slot] = 1;
      }
      return true;
    }
  }
  int32_t number = 0;
  for (const IntKey& k : kIntKeys) {
    if (key == k.name) {
      if (!ParseInt(value, number)) return false;
      (t.*k.column)[slot] = number;
      return true;
    }
  }
  if (key == "trusted" || key == "observed") {
    if (!ParseInt(value, number)) return false;
    (key == "trusted" ? t.DeviceTrusted : t.DeviceObserved)[slot] = number != 0 ? 1 : 0;
    return true;
  }
  return false;
}

// An answered, trusted device in slot i, for fixtures that only need many cards.
void FillPlainDevice(DeviceTable& t, int32_t i) {
  const std::string n = std::to_string(100 + i);
  char mac[32];
  std::snprintf(mac, sizeof mac, "02:00:00:00:01:%02X", static_cast<unsigned>(i));
  t.DeviceIp[i] = Utf8ToText("10.0.0." + n);
  t.DeviceMac[i] = Utf8ToText(mac);
  t.DeviceHostNames[i] = Utf8ToText("host-" + n);
  t.DeviceVendor[i] = u"Sconosciuto";
  t.DeviceFirstSeen[i] = u"12:00:00";
  t.DeviceState[i] = kDeviceAnswered;
  t.DeviceAnswered[i] = 1;
  t.DeviceTrusted[i] = 1;
}

// Gives every card a first-seen time that depends on the tick, so each tick changes every card.
void ChangeCards(int64_t tick) {
  DeviceTable& t = Devices();
  ScopedLock lock(Mutexes().StatusMutex);
  char time[16];
  std::snprintf(time, sizeof time, "12:%02d:%02d", static_cast<int>(tick / 60 % 60), static_cast<int>(tick % 60));
  const int32_t count = t.DeviceCount.load();
  for (int32_t slot = 0; slot < count && slot < MaxDevices; ++slot) t.DeviceFirstSeen[slot] = Utf8ToText(time);
}

}  // namespace

bool LoadTestFixture(std::string_view text, std::string* error) {
  DeviceTable& t = Devices();
  SharedState& s = Shared();
  ScopedLock lock(Mutexes().StatusMutex);
  int32_t slot = -1;
  int32_t filler = 0;
  g_changingCards = false;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = "fixture line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  std::istringstream in{std::string(text)};
  for (std::string raw; std::getline(in, raw);) {
    ++lineNumber;
    const std::string_view line = TrimLine(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line == "device") {
      if (slot + 1 >= MaxDevices) return fail("more than the table holds");
      ++slot;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("no '='");
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    int32_t number = 0;
    if (key == "stalled") {
      s.StalledIps += u"|" + Utf8ToText(value) + u"|";
    } else if (key == "gateway_hosts") {
      s.GatewayHostNames = Utf8ToText(value);
    } else if (key == "local_ip") {
      s.LocalIp = Utf8ToText(value);
    } else if (key == "scan_running" || key == "large_layout" || key == "display4k" ||
               key == "gateway_slot" || key == "filler" || key == "cycle" || key == "changing_cards") {
      if (!ParseInt(value, number)) return fail("not a number");
      if (key == "scan_running") s.ScanRunning = number != 0;
      if (key == "large_layout") s.LargeLayout = number != 0;
      if (key == "display4k") s.Display4k = number != 0;
      if (key == "gateway_slot") s.GatewaySlot = number;
      if (key == "filler") filler = number;
      if (key == "cycle") s.CycleNumber = number;
      if (key == "changing_cards") g_changingCards = number != 0;
    } else if (slot < 0 || !SetDeviceKey(t, slot, key, value)) {
      return fail("unknown key '" + std::string(key) + "'");
    }
  }
  int32_t count = slot + 1;
  if (filler > MaxDevices) return fail("filler above the table size");
  for (; count < filler; ++count) FillPlainDevice(t, count);
  t.DeviceCount = count;
  return true;
}

std::string PanelReportLine() {
  const PanelState& p = Panel();
  ScopedLock lock(Mutexes().StatusMutex);
  return "[FIXTURE] PANEL open=" + std::to_string(p.PanelOpen) + " ip=" + TextToUtf8(p.PanelIp) +
         " host=" + TextToUtf8(p.PanelHost) + " vendor=" + TextToUtf8(p.PanelVendor) +
         " mac=" + TextToUtf8(p.PanelMac) + " os=" + std::to_string(p.PanelOsCode) +
         " generation=" + std::to_string(p.PanelGeneration);
}

std::string PanelTasksReportLine() {
  const PanelState& p = Panel();
  const PanelTaskState& t = PanelTasks();
  ScopedLock lock(Mutexes().StatusMutex);
  const bool fullScanMine = !p.FullScanIp.empty() && p.FullScanIp == p.PanelIp;
  const Text added = fullScanMine ? PortsAddedByFullScan(p.FullScanPorts, t.PopupPortsText) : Text();
  return "[FIXTURE] TASKS ports=" + TextToUtf8(t.PopupPortsText) + " | ssh=" +
         TextToUtf8(t.PopupSshText) + " | stim=" + TextToUtf8(t.StimPhaseText) +
         " | ping=" + TextToUtf8(t.IcmpTestResult) + " | fullscan=" + std::to_string(p.FullScanState) +
         " | added=" + TextToUtf8(added);
}

bool RunTestFixtureIfRequested() {
  const char* name = std::getenv(kTestFixtureVariable);
  if (name == nullptr || *name == 0) return false;
  std::ifstream file(name, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  std::string error;
  if (!file || !LoadTestFixture(content.str(), &error)) {
    std::fprintf(stderr, "[FIXTURE] cannot load %s: %s\n", name, error.empty() ? "unreadable" : error.c_str());
    std::fflush(stderr);
    _exit(2);
  }
  // The window follows the fixture's layout flags, as start-up and the layout switch would.
  const int scale = Shared().Display4k.load() ? 2 : 1;
  OpenWindow(ScreenWidth() * scale, ScreenHeight() * scale);
  ApplyVirtualResolution();
  ApplyBlendMode();
  std::printf("[FIXTURE] READY devices=%d\n", Devices().DeviceCount.load());
  std::fflush(stdout);

  int32_t reportedGeneration = -1;
  bool reportedLarge = false;
  std::string reportedTasks;
  int64_t tick = 0;
  int64_t nextChange = NowMs() + 1000;
  for (;;) {
    if (g_changingCards && NowMs() >= nextChange) {
      ChangeCards(++tick);
      nextChange += 1000;
    }
    PollWindowSystem();
    for (int event = PopWindowEvent(); event != kWindowEventNone; event = PopWindowEvent())
      if (event == kWindowEventClose) ExitProgram();
    if (TerminationRequested()) ExitProgram();
    DrawMainScreen();
    Flip();
    int32_t generation = 0;
    {
      ScopedLock lock(Mutexes().StatusMutex);
      generation = Panel().PanelGeneration;
    }
    if (generation != reportedGeneration) {
      reportedGeneration = generation;
      std::printf("%s\n", PanelReportLine().c_str());
      std::fflush(stdout);
    }
    if (std::string tasks = PanelTasksReportLine(); tasks != reportedTasks) {
      reportedTasks = std::move(tasks);
      std::printf("%s\n", reportedTasks.c_str());
      std::fflush(stdout);
    }
    if (Shared().LargeLayout.load() != reportedLarge) {
      reportedLarge = Shared().LargeLayout.load();
      std::printf("[FIXTURE] LAYOUT large=%d\n", reportedLarge ? 1 : 0);
      std::fflush(stdout);
    }
    SleepMs(15);
  }
}

}  // namespace tarvolis
