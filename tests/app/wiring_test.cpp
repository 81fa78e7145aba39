// The program's wiring of its layers: after ConnectLayers every entry of the hook tables is
// set, and the main ones do through the real registration and the real screen what the program
// needs (alerts, sound, layout, probe steps, the panel's tasks and full scan, the logs, arming
// and the exit). Every engine below is a fake: nothing is sent.
#include "app/wiring.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/panel_tasks.h"
#include "app/scan_log.h"
#include "identify/port_rules.h"
#include "identify/register_device.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/panel_results.h"
#include "model/shared_state.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/sound_queue.h"
#include "probes/engine_core.h"
#include "probes/port_scan.h"
#include "screen/analysis_panel.h"
#include "screen/button_bar.h"
#include "screen/dialogs.h"
#include "screen/main_screen.h"
#include "screen/progress.h"
#include "screen/requests.h"
#include "screen/ui_assets.h"
#include "tests/app/alert_queue_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

// ---- The hook tables, one row per entry ----------------------------------------------------------

template <typename Table, typename Entry>
struct HookRow {
  const char* name;
  Entry Table::*member;
};

template <typename Table, typename Entry>
constexpr HookRow<Table, Entry> Row(const char* name, Entry Table::*member) {
  return {name, member};
}

constexpr std::tuple kNewDeviceRows{
    Row("slotFilled", &NewDeviceHooks::slotFilled),
    Row("deviceAdded", &NewDeviceHooks::deviceAdded),
};

constexpr std::tuple kRequestRows{
    Row("startPopupScan", &ScreenRequests::startPopupScan),
    Row("startDeviceStim", &ScreenRequests::startDeviceStim),
    Row("startIcmpTest", &ScreenRequests::startIcmpTest),
    Row("fullScanStart", &ScreenRequests::fullScanStart),
    Row("fullScanRunning", &ScreenRequests::fullScanRunning),
    Row("fullScanProgress", &ScreenRequests::fullScanProgress),
    Row("fullScanOpenCount", &ScreenRequests::fullScanOpenCount),
    Row("fullScanOpenList", &ScreenRequests::fullScanOpenList),
    Row("fullScanAborted", &ScreenRequests::fullScanAborted),
    Row("fullScanStop", &ScreenRequests::fullScanStop),
    Row("probeActivity", &ScreenRequests::probeActivity),
    Row("writeScanLog", &ScreenRequests::writeScanLog),
    Row("writeDeviceLog", &ScreenRequests::writeDeviceLog),
    Row("armAlerts", &ScreenRequests::armAlerts),
    Row("exitProgram", &ScreenRequests::exitProgram),
};

// Every entry is one function pointer: a new entry without its row above stops the build.
static_assert(sizeof(NewDeviceHooks) == std::tuple_size_v<decltype(kNewDeviceRows)> * sizeof(void (*)()),
              "every entry of NewDeviceHooks needs its row in kNewDeviceRows");
static_assert(sizeof(ScreenRequests) == std::tuple_size_v<decltype(kRequestRows)> * sizeof(void (*)()),
              "every entry of ScreenRequests needs its row in kRequestRows");

// Checks every row of the table: the rows name distinct entries, and each entry of wired differs
// from the default-constructed table's.
template <typename Table, typename... Rows>
void ExpectEveryEntrySet(const Table& wired, const std::tuple<Rows...>& rows) {
  const Table defaults{};
  std::set<std::ptrdiff_t> offsets;
  const auto check = [&](const auto& row) {
    offsets.insert(reinterpret_cast<const char*>(&(wired.*row.member)) -
                   reinterpret_cast<const char*>(&wired));
    EXPECT_NE(wired.*row.member, defaults.*row.member) << row.name << " left at its default";
  };
  std::apply([&](const auto&... row) { (check(row), ...); }, rows);
  EXPECT_EQ(offsets.size(), sizeof...(Rows)) << "a row names an entry twice";
}

// ---- Fakes ---------------------------------------------------------------------------------------

// The sounds the program's queue played, in order (nothing ever reads as still playing).
std::mutex g_soundsLock;
std::vector<int> g_sounds;
SoundChannel RecordSound(Sound sound) {
  std::lock_guard lock(g_soundsLock);
  g_sounds.push_back(sound.id);
  return 1;
}
bool NeverPlaying(SoundChannel) { return false; }
std::vector<int> PlayedSounds() {
  std::lock_guard lock(g_soundsLock);
  return g_sounds;
}

constexpr Sound kNewDeviceSound{901};
constexpr Sound kClickSound{902};
constexpr Sound kConfirmSound{903};

// The panel's probes: nothing answers but the echo; each call is counted.
std::atomic<int> g_panelProbeCalls{0};
int NoPorts(const char*, char* out, int32_t size) {
  ++g_panelProbeCalls;
  std::snprintf(out, static_cast<size_t>(size), "%s", kNoStandardPortText);
  return 0;
}
int NoText(const char*, char* out, int32_t size) {
  ++g_panelProbeCalls;
  if (size > 0) out[0] = '\0';
  return 0;
}
int NoArp(const char*, char* out) {
  ++g_panelProbeCalls;
  out[0] = '\0';
  return 0;
}
int Refused(const char*, int, int) {
  ++g_panelProbeCalls;
  return 0;
}
int EchoIn7Ms(const char*) {
  ++g_panelProbeCalls;
  return 7;
}
Text NoAnswer(TextView) {
  ++g_panelProbeCalls;
  return {};
}
void NoSleep(int) {}

// The full scan's connect test: 22 and 50000 open; a worker reaching kGatePort waits there until
// the gate opens, so a test sees the scan running.
constexpr int kGatePort = 9000;
std::atomic<bool> g_atGate{false};
std::atomic<bool> g_gateOpen{false};
int GatedConnect(const char*, int port, int) {
  if (port == kGatePort) {
    g_atGate = true;
    while (!g_gateOpen.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return port == 22 || port == 50000 ? 1 : 0;
}

// How often a log was opened in the text editor.
int g_editorStarts = 0;
bool CountEditorStart(const std::string&) {
  ++g_editorStarts;
  return true;
}
int NoDiagnostics(const char*, char* out, int32_t size, int) {
  if (size > 0) out[0] = '\0';
  return 0;
}

// The wait for a started task's end.
constexpr int kTaskWaitMs = static_cast<int>(test::kPatienceMs);

constexpr char16_t kLocalIp[] = u"192.168.77.10";
constexpr char16_t kIp[] = u"192.168.77.20";
constexpr char16_t kMac[] = u"A4:5E:60:01:02:03";

// The small layout's analysis panel and bottom bar.
constexpr double kPanelFullScanX = 340, kPanelFullScanY = 390;
constexpr double kPanelStimX = 340, kPanelStimY = 340;
constexpr double kPanelPingX = 340, kPanelPingY = 430;
constexpr double kPanelDeviceLogX = 1000, kPanelDeviceLogY = 85;
constexpr double kBarY = 690;
constexpr double kSaveLogX = 60, kExitX = 280, kBesideTheButtonsX = 10;

// Fresh state with alerts armed (AlertFixture), the hook tables emptied and wired again by
// ConnectLayers, and fakes for everything that would probe, play or open an editor. TearDown
// waits for what was started and puts every table, fake and global back.
class WiringTest : public test::AlertFixture {
 protected:
  void SetUp() override {
    AlertFixture::SetUp();
    savedHooks_ = NewDeviceHandlers();
    savedRequests_ = Requests();
    NewDeviceHandlers() = NewDeviceHooks{};
    Requests() = ScreenRequests{};
    ConnectLayers();

    Shared().LocalIp = kLocalIp;
    Panel() = PanelState{};
    Dialogs() = DialogState{};
    MainScreen().MouseHitLatch = 0;
    ResetPanelTasks();

    {
      std::lock_guard lock(g_soundsLock);
      g_sounds.clear();
    }
    SetSoundOutputForTest({&RecordSound, &NeverPlaying});
    UiAssets& a = Assets();
    savedSounds_ = {a.SoundNewDevice, a.SoundClick, a.SoundConfirm};
    a.SoundNewDevice = kNewDeviceSound;
    a.SoundClick = kClickSound;
    a.SoundConfirm = kConfirmSound;

    g_panelProbeCalls = 0;
    SetPanelProbesForTest(PanelProbeEngine{&NoPorts, &NoText, &NoText, &NoText, &NoArp, &Refused,
                                           &EchoIn7Ms, &NoAnswer, &NoAnswer, &NoAnswer, &NoSleep});
    g_atGate = false;
    g_gateOpen = false;
    SetPortScanConnectForTest(&GatedConnect);
    SetPortScanWorkerLimitForTest(1);

    g_editorStarts = 0;
    SetTextEditorStarterForTest(&CountEditorStart);
    SetModelDiagnosticsForTest(&NoDiagnostics);
  }

  void TearDown() override {
    EXPECT_TRUE(WaitForPanelTasksForTest(kTaskWaitMs)) << "a panel task still runs";
    PortScanStop();
    g_gateOpen = true;
    EXPECT_TRUE(test::WaitUntil([] { return PortScanRunning() == 0; }))
        << "the full scan still runs";
    JoinEndedPortScanForTest();
    ClearProbeActivity();
    SetPortScanConnectForTest(nullptr);
    SetPortScanWorkerLimitForTest(kFullScanWorkers);
    SetPanelProbesForTest(RealPanelProbes());
    SetTextEditorStarterForTest(nullptr);
    SetModelDiagnosticsForTest(nullptr);
    SetSoundOutputForTest({});
    UiAssets& a = Assets();
    a.SoundNewDevice = savedSounds_[0];
    a.SoundClick = savedSounds_[1];
    a.SoundConfirm = savedSounds_[2];
    ResetPanelTasks();
    Panel() = PanelState{};
    Dialogs() = DialogState{};
    MainScreen().MouseHitLatch = 0;
    NewDeviceHandlers() = savedHooks_;
    Requests() = savedRequests_;
    AlertFixture::TearDown();
    // The table, the shared values, the paths into the removed folder, the alerts and lists.
    ResetAlertQueueForTest();
    ResetUserListsForTest();
    ResetCoreStateForTest();
  }

  static void ResetPanelTasks() {
    ScopedLock lock(Mutexes().StatusMutex);
    PanelTaskState& t = PanelTasks();
    t.PopupPortsText.clear();
    t.PopupSshText.clear();
    t.Popup8081Text.clear();
    t.PopupHttpText.clear();
    t.PanelProbeNames.clear();
    t.StimBusy = 0;
    t.StimIp.clear();
    t.StimPhaseText.clear();
    t.StimGotAnswers = 0;
    t.IcmpTestBusy = 0;
    t.IcmpTestIp.clear();
    t.IcmpTestResult.clear();
  }

  static void Register(const Text& ip, const Text& mac) {
    TDeviceInfo info;
    info.ip = ip;
    info.mac = mac;
    info.vendor = u"Apple, Inc.";
    ScopedLock lock(Mutexes().StatusMutex);
    RegisterDevice(info, 1, -1);
  }

  // The analysis panel open on the registered device kIp.
  static void OpenPanelOnDevice() {
    Register(kIp, kMac);
    PanelState& panel = Panel();
    panel.PanelOpen = 1;
    panel.PanelIp = kIp;
    panel.PanelMac = kMac;
    panel.PanelGeneration = 3;
  }

  // One frame of the panel, or of one bottom button, with a click at (x, y).
  static void ClickPanel(double x, double y) {
    SimulateMouseMove(x, y);
    MainScreen().MouseHitLatch = 1;
    DrawDevicePanel();
  }
  static void ClickBar(double x, void (*button)()) {
    SimulateMouseMove(x, kBarY);
    MainScreen().MouseHitLatch = 1;
    button();
  }

  // The files in LOG/, sorted by name.
  std::vector<std::string> LogFiles() const {
    std::vector<std::string> names;
    const std::filesystem::path log = folder_ / "LOG";
    if (!std::filesystem::is_directory(log)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(log))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  NewDeviceHooks savedHooks_;
  ScreenRequests savedRequests_;
  std::array<Sound, 3> savedSounds_{};
};

using WiringDeathTest = WiringTest;

TEST_F(WiringTest, EveryEntryOfEveryHookTableIsSet) {
  ExpectEveryEntrySet(NewDeviceHandlers(), kNewDeviceRows);
  ExpectEveryEntrySet(Requests(), kRequestRows);
}

TEST_F(WiringTest, ANewDeviceQueuesOneAlertWhenArmedAndPlaysItsSound) {
  const struct {
    bool armed;
    int32_t alerts;
    int sound;
  } cases[] = {{true, 1, kNewDeviceSound.id}, {false, 0, kClickSound.id}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.armed ? "armed" : "not armed");
    TearDown();
    SetUp();
    Shared().AlertArmed = c.armed;
    Register(kIp, kMac);
    ASSERT_EQ(Devices().DeviceCount.load(), 1);
    EXPECT_EQ(test::QueueCount(), c.alerts);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{c.sound});

    // The same device again is an update: no new alert, no sound.
    Register(u"192.168.77.21", kMac);
    EXPECT_EQ(Devices().DeviceCount.load(), 1);
    EXPECT_EQ(test::QueueCount(), c.alerts);
    EXPECT_EQ(PlayedSounds().size(), 1u);
  }
  const QueuedAlert alert = TakeOldestAlert();
  EXPECT_EQ(alert.ip, u"") << "the last case was not armed";
}

TEST_F(WiringTest, TheDeviceAboveFortyAsksForTheLargeLayoutDuringAScan) {
  Shared().AlertArmed = false;
  Shared().ScanRunning = true;
  for (int i = 1; i <= kLargeLayoutDeviceThreshold + 1; ++i) {
    char mac[24];
    std::snprintf(mac, sizeof mac, "00:1A:2B:00:00:%02X", i);
    Register(AsciiText(("192.168.77." + std::to_string(100 + i)).c_str()), AsciiText(mac));
    EXPECT_EQ(Shared().LargeLayoutRequest.load(), i > kLargeLayoutDeviceThreshold) << i << " devices";
  }
  EXPECT_FALSE(Shared().LargeLayout.load()) << "the window changes on the main thread";
}

TEST_F(WiringTest, TheEnginesProbeStepIsShownInTheBusiestWorkerLine) {
  ResetEngineTablesForTest();
  SharedState& s = Shared();
  s.WorkerState[0] = kPhaseHostName;
  s.WorkerIp[0] = kIp;
  s.WorkerSince[0] = NowMs() - 5000;
  SetProbeActivity("192.168.77.20", "Query NetBIOS di prova");
  EXPECT_EQ(BusiestWorkerText(), u"W1  192.168.77.20  |  Query NetBIOS di prova  |  5s");
}

TEST_F(WiringTest, ThePanelsFullScanRunsStopsAndReadsTheEnginesState) {
  OpenPanelOnDevice();
  const int32_t slot = PanelSlot();
  ASSERT_GE(slot, 0);

  ClickPanel(kPanelFullScanX, kPanelFullScanY);
  ASSERT_EQ(Panel().FullScanState, 1) << "the engine started the scan";
  ASSERT_TRUE(test::WaitUntil([] { return g_atGate.load(); })) << "awaited the worker at the gate";

  // Ports 1 .. 8999 tested, 22 found open, the worker waiting at 9000.
  int32_t open = -1;
  EXPECT_EQ(RefreshFullScan(slot, &open), (kGatePort - 1) * 1000 / kLastPort);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(Panel().FullScanPorts, u"22");
  EXPECT_EQ(Panel().FullScanState, 1) << "still running";

  ClickPanel(kPanelFullScanX, kPanelFullScanY);  // the button now stops the scan
  g_gateOpen = true;
  ASSERT_TRUE(test::WaitUntil([] { return PortScanRunning() == 0; }))
      << "awaited the stopped scan's end";
  EXPECT_EQ(RefreshFullScan(slot, &open), 1000);
  EXPECT_EQ(Panel().FullScanState, 3) << "ended as cancelled";
  EXPECT_EQ(Panel().FullScanPorts, u"22") << "50000 was never reached";
}

TEST_F(WiringTest, ThePanelsTasksStartOnTheirThreads) {
  OpenPanelOnDevice();
  {
    ScopedLock lock(Mutexes().StatusMutex);
    PanelTasks().PopupPortsText = u"Apertura in corso...";
  }
  EXPECT_TRUE(Requests().startPopupScan(TPopupScanTask_Async{Text(kIp), 3}));
  ClickPanel(kPanelStimX, kPanelStimY);
  ClickPanel(kPanelPingX, kPanelPingY);
  ASSERT_TRUE(WaitForPanelTasksForTest(kTaskWaitMs)) << "awaited the three tasks' end";

  const PanelTaskState& tasks = PanelTasks();
  EXPECT_EQ(tasks.PopupPortsText, Text(kNoOpenPortText)) << "the pop-up scan ran";
  EXPECT_EQ(tasks.StimBusy.load(), 0) << "the stimulation ran to its end";
  EXPECT_EQ(tasks.StimPhaseText, u"Completata - nessuna nuova risposta");
  EXPECT_EQ(tasks.IcmpTestBusy.load(), 0);
  EXPECT_EQ(tasks.IcmpTestResult, u"Risposta in 7ms") << "the echo ran";
  EXPECT_GT(g_panelProbeCalls.load(), 2);
}

TEST_F(WiringTest, TheLogButtonsWriteTheirFiles) {
  OpenPanelOnDevice();
  ClickPanel(kPanelDeviceLogX, kPanelDeviceLogY);
  ASSERT_EQ(LogFiles().size(), 1u) << "the device log";
  EXPECT_EQ(LogFiles()[0].rfind("A4-5E-60-01-02-03_", 0), 0u) << LogFiles()[0];
  EXPECT_EQ(ReadBanner().text, u"Log dispositivo salvato: " + AsciiText(LogFiles()[0].c_str()));

  Panel().PanelOpen = 0;
  Shared().CycleNumber = 3;
  ClickBar(kSaveLogX, &SaveLogButton);
  const std::vector<std::string> files = LogFiles();
  ASSERT_EQ(files.size(), 2u) << "the scan log beside it";
  EXPECT_EQ(g_editorStarts, 2) << "each is opened in the editor";
  ASSERT_EQ(files[1].rfind("scan_log_", 0), 0u) << files[1];
  const std::string scanLog = ReadFileBytes(folder_ / ("LOG/" + files[1])).value_or("");
  EXPECT_EQ(scanLog.rfind("LOG SCANSIONE RETE - BUILD ", 0), 0u);
  EXPECT_NE(scanLog.find("CICLO #3"), std::string::npos);
  EXPECT_NE(scanLog.find("77.20"), std::string::npos) << "with the device table";
}

TEST_F(WiringTest, TheAlertButtonArmsTwentySecondsIntoCycleTwo) {
  Shared().AlertArmed = false;
  Shared().CycleNumber = 2;
  Shared().Cycle2Start = NowMs() - 20000;
  ClickBar(kBesideTheButtonsX, &AlertEmailButton);  // drawn each frame, not clicked
  EXPECT_TRUE(Shared().AlertArmed.load());
  EXPECT_EQ(ReadBanner().text, u"ALERT EMAIL attivo: rete iniziale acquisita");
}

TEST_F(WiringDeathTest, TheExitButtonEndsTheProgramWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const test::ChildTempDir childFiles;
  EXPECT_EXIT(ClickBar(kExitX, &ExitButton), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarvolis
