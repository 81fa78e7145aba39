// The main screen's pure pieces and whole frames run without a window (drawing is then a no-op):
// the service-line split, fitted text, the click latch, the animation phase, and what a frame
// does with the pointer and the click.
#include "screen/main_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "app/panel_tasks.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/input.h"
#include "screen/analysis_panel.h"
#include "screen/dialogs.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

struct SplitCase {
  const char16_t* line;
  const char16_t* first;
  const char16_t* second;
};

TEST(SplitServiceLine, CutsAtItemBlankOrMiddle) {
  const SplitCase cases[] = {
      // Items of 10, 10 and 30: the boundary after the second item is nearest the middle.
      {u"aaaaaaaaaa | bbbbbbbbbb | cccccccccccccccccccccccccccccc", u"aaaaaaaaaa | bbbbbbbbbb",
       u"cccccccccccccccccccccccccccccc"},
      // Both boundaries 2 away from the middle (8): the first one wins.
      {u"aaaaaa | b | ccc", u"aaaaaa", u"b | ccc"},
      // No items: the blank nearest the middle, left side first.
      {u"hello world foo", u"hello", u"world foo"},
      {u"abcdefgh ij", u"abcdefgh", u"ij"},
      // No blank at all: the middle.
      {u"abcdefghij", u"abcde", u"fghij"},
      // A "|" left at the start of the second line is dropped.
      {u"aaaa |bbbb", u"aaaa", u"bbbb"},
      {u"a", u"", u"a"},
      {u"", u"", u""},
  };
  for (const SplitCase& c : cases) {
    const SplitLines lines = SplitServiceLine(c.line);
    EXPECT_EQ(lines.first, c.first) << TextToUtf8(c.line);
    EXPECT_EQ(lines.second, c.second) << TextToUtf8(c.line);
  }
}

TEST(DrawTextFitted, SqueezesOnlyTextsWiderThanTheSpace) {
  EXPECT_DOUBLE_EQ(FittedScaleX(200, 100), 0.5);
  EXPECT_DOUBLE_EQ(FittedScaleX(80, 100), 1.0);
  EXPECT_DOUBLE_EQ(FittedScaleX(100, 100), 1.0);
  // No space left: never a zero or mirrored scale.
  EXPECT_DOUBLE_EQ(FittedScaleX(100, 0), 1.0);
  EXPECT_DOUBLE_EQ(FittedScaleX(100, -20), 1.0);
  EXPECT_DOUBLE_EQ(FittedScaleX(0, 0), 1.0);
}

TEST(TakeMouseHit, OneClickDrivesOneWidget) {
  MainScreen().MouseHitLatch = 2;  // two presses in one frame still make one click
  EXPECT_EQ(TakeMouseHit(), 1);
  EXPECT_EQ(TakeMouseHit(), 0);
  EXPECT_EQ(MainScreen().MouseHitLatch, 0);
}

TEST(AnimPhase, StepsEvery500MsAndWraps) {
  MainScreenState& s = MainScreen();
  s = MainScreenState{};
  AdvanceAnimPhase(1000);  // first call only schedules the next step
  EXPECT_EQ(s.AnimPhase, 0);
  AdvanceAnimPhase(1499);
  EXPECT_EQ(s.AnimPhase, 0);
  int64_t now = 1500;
  for (int expected = 1; expected <= 8; ++expected, now += 500) {
    AdvanceAnimPhase(now);
    EXPECT_EQ(s.AnimPhase, expected % 8);
  }
}

// ---- Whole frames ---------------------------------------------------------------------------------

// A card click starts the pop-up scan. Here its port scan sends nothing: it notes the address and
// holds until the test releases it, then finds no port, so the task ends without other probes.
struct HeldScan {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  std::vector<std::string> addresses;
};

HeldScan& Held() {
  static HeldScan* held = new HeldScan();  // the scan thread may still use it at exit
  return *held;
}

int HeldPortScan(const char* ip, char* out, int32_t size) {
  HeldScan& h = Held();
  std::unique_lock<std::mutex> lock(h.mutex);
  h.addresses.emplace_back(ip);
  h.changed.notify_all();
  // Held until released; the deadline only keeps a scan of a failed test from holding for ever.
  h.changed.wait_for(lock, std::chrono::milliseconds(test::kPatienceMs),
                     [&h] { return h.released; });
  std::snprintf(out, static_cast<size_t>(size), "Nessuna porta standard aperta");
  return 0;
}

PanelProbeEngine HeldScanProbes() {
  // Every other probe is reached only after a port was found.
  PanelProbeEngine e{};
  e.ScanKnownPorts = &HeldPortScan;
  e.ProbeTuya = e.GrabBanner8081 = e.GrabSshBanner = [](const char*, char*, int32_t) {
    ADD_FAILURE() << "probe after a scan without ports";
    return 0;
  };
  e.ArpMacString = [](const char*, char*) { return 0; };
  e.TcpConnectState = [](const char*, int, int) { return 0; };
  e.IcmpPing = [](const char*) { return -1; };
  e.HttpPort80Probe = e.ProbeHttpServerText = e.ProbeModelText = [](TextView) { return Text(); };
  e.SleepMs = [](int) {};
  return e;
}

class MainScreenFrame : public testing::Test {
 protected:
  void SetUp() override {
    {
      HeldScan& h = Held();
      std::lock_guard<std::mutex> lock(h.mutex);
      h.released = false;
      h.addresses.clear();
    }
    SetPanelProbesForTest(HeldScanProbes());
    ResetCoreStateForTest();
    // The cards' addresses are hosts of this computer's /24, which the pop-up scan requires.
    Shared().LocalIp = u"192.168.1.10";
    MainScreen() = MainScreenState{};
    Panel() = PanelState{};
    Dialogs() = DialogState{};
    // Drop input left by earlier tests.
    MouseHit(kMouseLeft);
    KeyHit(kKeyEscape);
    SimulateMouseButton(kMouseLeft, false);
  }

  void TearDown() override {
    ReleaseScans();
    EXPECT_TRUE(WaitForPanelTasksForTest(static_cast<int>(test::kPatienceMs)))
        << "a pop-up scan did not end";
    SetPanelProbesForTest(RealPanelProbes());
  }

  static void ReleaseScans() {
    HeldScan& h = Held();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.released = true;
    h.changed.notify_all();
  }

  // Waits until the held scans were asked for `count` addresses; the addresses asked so far.
  static std::vector<std::string> ScannedAddresses(size_t count) {
    HeldScan& h = Held();
    std::unique_lock<std::mutex> lock(h.mutex);
    EXPECT_TRUE(h.changed.wait_for(lock, std::chrono::milliseconds(test::kPatienceMs),
                                   [&] { return h.addresses.size() >= count; }))
        << "awaited " << count << " scanned addresses, got " << h.addresses.size();
    return h.addresses;
  }

  static void AddDevice(int32_t slot, const char16_t* ip, const char16_t* mac, const char16_t* host) {
    DeviceTable& t = Devices();
    ScopedLock lock(Mutexes().StatusMutex);
    t.DeviceIp[slot] = ip;
    t.DeviceMac[slot] = mac;
    t.DeviceHostNames[slot] = host;
    t.DeviceVendor[slot] = u"Vendor " + Text(ip);
    t.DeviceState[slot] = kDeviceAnswered;
    t.DeviceAnswered[slot] = 1;
    t.DeviceOsFinal[slot] = 6;
    t.DeviceOsAssigned[slot] = 6;
    if (t.DeviceCount.load() <= slot) t.DeviceCount = slot + 1;
  }

  static void ClickAt(double x, double y) {
    SimulateMouseMove(x, y);
    SimulateMouseButton(kMouseLeft, true);
    SimulateMouseButton(kMouseLeft, false);
    DrawMainScreen();
  }
};

TEST_F(MainScreenFrame, ClickOnCardOpensPanelWithItsValues) {
  AddDevice(0, u"192.168.1.1", u"AA:BB:CC:00:00:01", u"router");
  AddDevice(11, u"192.168.1.20", u"AA:BB:CC:00:00:14", u"nas.local");
  // Slot 11 of the normal grid: column 1, row 1, card from (340, 67).
  ClickAt(340 + 100, 67 + 30);
  EXPECT_EQ(ScannedAddresses(1), std::vector<std::string>{"192.168.1.20"});
  const PanelState& p = Panel();
  EXPECT_EQ(p.PanelOpen, 1);
  EXPECT_EQ(p.PanelIp, u"192.168.1.20");
  EXPECT_EQ(p.PanelMac, u"AA:BB:CC:00:00:14");
  EXPECT_EQ(p.PanelHost, u"nas.local");
  EXPECT_EQ(p.PanelVendor, u"Vendor 192.168.1.20");
  EXPECT_EQ(p.PanelOsCode, 6);
  EXPECT_EQ(p.PanelGeneration, 1);
  {
    ScopedLock lock(Mutexes().StatusMutex);
    EXPECT_EQ(PanelTasks().PopupPortsText, u"Apertura in corso...");
    EXPECT_EQ(PanelTasks().PopupSshText, u"Apertura in corso...");
    EXPECT_TRUE(PanelTasks().PopupHttpText.empty());
  }
  EXPECT_EQ(MainScreen().MouseHitLatch, 0);  // the card took the click

  // A click while the panel is open never reaches a card.
  ClickAt(2 + 100, 30);
  EXPECT_EQ(p.PanelIp, u"192.168.1.20");
  EXPECT_EQ(p.PanelGeneration, 1);

  // The scan's answer reaches the panel that is still open for it.
  ReleaseScans();
  ASSERT_TRUE(WaitForPanelTasksForTest(static_cast<int>(test::kPatienceMs)))
      << "awaited the released scan's end";
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(PanelTasks().PopupPortsText, u"Nessuna porta standard aperta");
  EXPECT_EQ(PanelTasks().PopupSshText, u"Chiusa / Non Rilevata");
  EXPECT_EQ(ScannedAddresses(1).size(), 1u) << "one scan for one click";
}

TEST_F(MainScreenFrame, ClicksThatReachNoCard) {
  AddDevice(0, u"192.168.1.1", u"AA:BB:CC:00:00:01", u"router");
  AddDevice(10, u"192.168.1.2", u"AA:BB:CC:00:00:02", u"pc");
  struct Case {
    const char* what;
    double x, y;
  };
  const Case cases[] = {
      {"gap between columns 0 and 1", 339, 30},
      {"gap between rows 0 and 1", 100, 67},
      {"top edge of the card", 100, 1},
      {"empty slot", 340 + 100, 67 + 30},
  };
  for (const Case& c : cases) {
    ClickAt(c.x, c.y);
    EXPECT_EQ(Panel().PanelOpen, 0) << c.what;
    EXPECT_EQ(Panel().PanelGeneration, 0) << c.what;
  }
  // Card edges are inside (bounds inclusive).
  ClickAt(338, 66);
  EXPECT_EQ(Panel().PanelIp, u"192.168.1.1");
  EXPECT_EQ(ScannedAddresses(1), std::vector<std::string>{"192.168.1.1"})
      << "only the click on the card started a scan";
}

TEST_F(MainScreenFrame, OpenDialogKeepsPointerFromGrid) {
  AddDevice(0, u"192.168.1.1", u"AA:BB:CC:00:00:01", u"router");
  Dialogs().RecipientDialogOpen = 1;
  ClickAt(100, 30);
  EXPECT_EQ(Panel().PanelOpen, 0);
}

TEST_F(MainScreenFrame, EarlierEscapeDoesNotCloseNewPanel) {
  AddDevice(0, u"192.168.1.1", u"AA:BB:CC:00:00:01", u"router");
  SimulateKeyPress(kKeyEscape);  // pressed while no panel was open
  ClickAt(100, 30);
  EXPECT_EQ(Panel().PanelOpen, 1);
  DrawMainScreen();
  EXPECT_EQ(Panel().PanelOpen, 1);

  // Escape with the icon chooser open closes only the chooser; the next one closes the panel.
  Dialogs().IconChooserOpen = 1;
  SimulateKeyPress(kKeyEscape);
  DrawMainScreen();
  EXPECT_EQ(Dialogs().IconChooserOpen, 0);
  EXPECT_EQ(Panel().PanelOpen, 1);
  SimulateKeyPress(kKeyEscape);
  DrawMainScreen();
  EXPECT_EQ(Panel().PanelOpen, 0);
  EXPECT_EQ(Panel().PanelGeneration, 2);
}

TEST_F(MainScreenFrame, FrameAdjustsTypeAndWritesIdentity) {
  AddDevice(0, u"192.168.1.5", u"AA:BB:CC:00:00:05", u"iPhone-di-Anna");
  AddDevice(1, u"192.168.1.6", u"AA:BB:CC:00:00:06", u"server");
  AddDevice(2, u"192.168.1.7", u"AA:BB:CC:00:00:07", u"printer");
  {
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& t = Devices();
    t.DeviceOsAssigned[0] = t.DeviceOsFinal[0] = 0;
    t.DeviceProbeNames[1] = u"SSH: OpenSSH_9 Ubuntu-3";
    t.DeviceType[1] = 19;
    t.DeviceProbeNames[2] = u"ubuntu cups";
    t.DeviceType[2] = 20;  // above 19: left alone
  }
  SimulateMouseMove(-50, -50);
  DrawMainScreen();
  ScopedLock lock(Mutexes().StatusMutex);
  const DeviceTable& t = Devices();
  EXPECT_EQ(t.DeviceOsAssigned[0], 5);
  EXPECT_EQ(t.DeviceOsFinal[0], 5);
  EXPECT_EQ(t.DeviceType[1], 4);
  EXPECT_EQ(t.DeviceType[2], 20);
}

}  // namespace
}  // namespace tarvolis
