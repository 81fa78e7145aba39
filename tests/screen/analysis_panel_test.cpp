#include "screen/analysis_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "app/panel_tasks.h"
#include "identify/code_icons.h"
#include "model/device_table.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/files.h"
#include "platform/input.h"
#include "probes/port_scan.h"
#include "screen/dialogs.h"
#include "screen/main_screen.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

class AnalysisPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    ResetUserListsForTest();
    SetAppPaths(dir_.path());
    Panel() = PanelState{};
    Dialogs() = DialogState{};
  }
  void TearDown() override {
    ResetUserListsForTest();
    Panel() = PanelState{};
    Dialogs() = DialogState{};
  }

  static int32_t AddSlot(const char16_t* ip, const char16_t* mac, const char16_t* hosts = u"") {
    DeviceTable& d = Devices();
    const int32_t s = d.DeviceCount.load();
    d.DeviceIp[s] = ip;
    d.DeviceMac[s] = mac;
    d.DeviceHostNames[s] = hosts;
    d.DeviceCount = s + 1;
    return s;
  }

  test::TempFolder dir_;
};

TEST_F(AnalysisPanelTest, SlotIsTheLowestOccupiedOneWithTheMac) {
  AddSlot(u"10.0.0.1", u"A4:BB:CC:DD:EE:01");
  const int32_t firstEmpty = AddSlot(u"10.0.0.2", u"");
  AddSlot(u"10.0.0.3", u"");
  AddSlot(u"10.0.0.4", u"A4:BB:CC:DD:EE:04");
  // A slot beyond DeviceCount holding the address does not count.
  Devices().DeviceMac[10] = u"A4:BB:CC:DD:EE:99";

  const struct {
    const char16_t* mac;
    int32_t slot;
  } cases[] = {{u"", firstEmpty}, {u"A4:BB:CC:DD:EE:04", 3}, {u"a4:bb:cc:dd:ee:04", -1},
               {u"A4:BB:CC:DD:EE:99", -1}};
  for (const auto& c : cases) {
    Panel().PanelMac = c.mac;
    EXPECT_EQ(PanelSlot(), c.slot) << std::string(c.mac, c.mac + std::char_traits<char16_t>::length(c.mac));
  }
}

TEST_F(AnalysisPanelTest, TrustToggleFlipsTheMarkAndRewritesTheTrustFile) {
  AddSlot(u"10.0.0.1", u"A4:BB:CC:DD:EE:01");
  const int32_t s = AddSlot(u"10.0.0.2", u"A4:BB:CC:DD:EE:02");

  TogglePanelTrust(s);
  EXPECT_EQ(Devices().DeviceTrusted[s], 1);
  EXPECT_EQ(Devices().DeviceTrusted[0], 0);
  EXPECT_EQ(ReadFileBytes(TrustFilePath()).value_or("<missing>"), "A4:BB:CC:DD:EE:02\r\n");

  TogglePanelTrust(s);
  EXPECT_EQ(Devices().DeviceTrusted[s], 0);
  EXPECT_EQ(ReadFileBytes(TrustFilePath()).value_or("<missing>").find("A4:BB:CC:DD:EE:02"),
            std::string::npos);
}

TEST_F(AnalysisPanelTest, ObservationToggleFollowsTheListAndNeedsAKey) {
  const int32_t s = AddSlot(u"10.0.0.2", u"A4:BB:CC:DD:EE:02");
  // Locally administered address without a meaningful name: no key, nothing to list.
  const int32_t keyless = AddSlot(u"10.0.0.3", u"DA:A1:19:00:00:02");

  TogglePanelObservation(s);
  EXPECT_EQ(Devices().DeviceObserved[s], 1);
  EXPECT_EQ(IsObservedKey(u"A4:BB:CC:DD:EE:02"), 1);
  TogglePanelObservation(s);
  EXPECT_EQ(Devices().DeviceObserved[s], 0);
  EXPECT_EQ(IsObservedKey(u"A4:BB:CC:DD:EE:02"), 0);

  TogglePanelObservation(keyless);
  EXPECT_EQ(Devices().DeviceObserved[keyless], 0);
}

TEST(AnalysisPanelLook, FullScanButtonFollowsTheScanState) {
  const struct {
    bool otherRunning;
    bool mine;
    int32_t state;
    const char16_t* first;
    const char16_t* second;
    FullScanButtonLook::Action action;
  } cases[] = {
      {true, false, 0, u"FULL SCAN OCCUPATO", u"ATTENDERE...", FullScanButtonLook::kNone},
      // Another device's finished scan does not change this panel's button.
      {false, false, 2, u"SCANSIONE PORTE", u"COMPLETA 1-65535", FullScanButtonLook::kStart},
      {false, true, 0, u"SCANSIONE PORTE", u"COMPLETA 1-65535", FullScanButtonLook::kStart},
      {false, true, 1, u"SCANSIONE COMPLETA 45%", u"PORTE: 3 - CLICK ANNULLA",
       FullScanButtonLook::kStop},
      {false, true, 2, u"RIPETI FULL SCAN", u"PORTE: 3", FullScanButtonLook::kStart},
      {false, true, 3, u"RIPETI FULL SCAN", u"ULTIMA ANNULLATA", FullScanButtonLook::kStart},
  };
  for (const auto& c : cases) {
    const FullScanButtonLook look = FullScanButtonFor(c.otherRunning, c.mine, c.state, 459, 3);
    EXPECT_EQ(look.first, c.first) << c.state;
    EXPECT_EQ(look.second, c.second) << c.state;
    EXPECT_EQ(look.action, c.action) << c.state;
  }
}

TEST(AnalysisPanelLook, HostAndModelLines) {
  EXPECT_EQ(PanelHostText(u"nas.local", u"10.0.0.5", u"Synthe Corp", u"A4:BB:CC:DD:EE:01"),
            u"nas.local");
  const Text fallback = FallbackHostName(u"Synthe Corp", u"A4:BB:CC:DD:EE:01");
  for (const char16_t* host : {u"", u"10.0.0.5", u"10.0.0.77"}) {
    EXPECT_EQ(PanelHostText(host, u"10.0.0.5", u"Synthe Corp", u"A4:BB:CC:DD:EE:01"), fallback);
  }

  EXPECT_EQ(PanelModelText(false, u"X100", u""), u"Nessun modello rilevato");
  EXPECT_EQ(PanelModelText(true, u"", u""), u"Nessun modello rilevato");
  EXPECT_EQ(PanelModelText(true, u"X100", u""), u"X100");
  EXPECT_EQ(PanelModelText(true, u"X100", u"X100"), u"X100");
  const Text merged = PanelModelText(true, u"X100", u"Camera Z");
  EXPECT_NE(merged.find(u"X100"), Text::npos);
  EXPECT_NE(merged.find(u"Camera Z"), Text::npos);
}

// No scan is started here: the full-scan engine is only queried while idle.
TEST_F(AnalysisPanelTest, FullScanSeenOverMovesToFinishedOnlyForItsOwnDevice) {
  PanelState& panel = Panel();
  panel.PanelIp = u"10.0.0.5";
  panel.FullScanIp = u"10.0.0.6";
  panel.FullScanState = 1;
  panel.FullScanShownCount = -1;
  int32_t open = 7;
  EXPECT_EQ(RefreshFullScan(-1, &open), 0);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(panel.FullScanState, 1) << "another device's scan is left for its own panel";
  EXPECT_EQ(panel.FullScanShownCount, -1);

  panel.PanelIp = u"10.0.0.6";
  EXPECT_EQ(RefreshFullScan(-1, &open), 1000);
  EXPECT_EQ(panel.FullScanState, 2);
  EXPECT_EQ(panel.FullScanShownCount, 0);
  EXPECT_EQ(panel.FullScanPorts, u"");
}

TEST_F(AnalysisPanelTest, RefusedStartLeavesThePanelUnchanged) {
  PanelState& panel = Panel();
  panel.FullScanState = 2;
  panel.FullScanIp = u"10.0.0.6";
  panel.FullScanShownCount = 4;
  panel.FullScanPorts = u"22, 80";
  for (const char16_t* ip : {u"", u"255.255.255.255", u"not an address"}) {
    panel.PanelIp = ip;
    StartPanelFullScan();
    EXPECT_EQ(panel.FullScanState, 2);
    EXPECT_EQ(panel.FullScanIp, u"10.0.0.6");
    EXPECT_EQ(panel.FullScanShownCount, 4);
    EXPECT_EQ(panel.FullScanPorts, u"22, 80");
  }
}

// With the icon chooser open, a click over a panel button belongs to the chooser: the icon cell
// under it is saved and no task starts. 96 icons make 8 rows (y0 = 29), so cells cover the
// stimulation, full-scan, ping and name buttons of the normal layout.
TEST_F(AnalysisPanelTest, ClicksWhileTheChooserIsOpenReachOnlyTheChooser) {
  const auto savedIcons = TypeIcons;
  for (int32_t code = 1; code <= 96; ++code) TypeIcons[static_cast<size_t>(code)] = Image{1};
  const int32_t s = AddSlot(u"10.0.0.2", u"A4:BB:CC:DD:EE:02");
  Devices().DeviceType[s] = 7;
  PanelState& panel = Panel();
  panel.PanelOpen = 1;
  panel.PanelIp = u"10.0.0.2";
  panel.PanelMac = u"A4:BB:CC:DD:EE:02";

  const struct {
    const char* under;
    double x, y;
    int32_t code;  // the icon saved; -1 for a click beside every cell
  } cases[] = {
      {"stimulation", 390, 341, 37},  // cell 36
      {"full scan", 390, 400, 49},    // cell 48
      {"ping", 420, 440, 62},         // cell 61
      {"name", 860, 88, 10},          // cell 9
      {"type icon", 300, 130, -1},    // left of the cells
      {"device log", 990, 18, -1},    // right of the cells
  };
  for (const auto& c : cases) {
    RemoveIconOverride(panel.PanelMac, u"");
    Dialogs().IconChooserOpen = 1;
    SimulateMouseMove(c.x, c.y);
    MainScreen().MouseHitLatch = 1;
    DrawDevicePanel();
    EXPECT_EQ(IconOverrideFor(panel.PanelMac, u""), c.code) << c.under;
    EXPECT_EQ(Dialogs().IconChooserOpen, c.code > 0 ? 0 : 1) << c.under;
    EXPECT_EQ(PanelTasks().StimBusy, 0) << c.under;
    EXPECT_EQ(PanelTasks().IcmpTestBusy, 0) << c.under;
    EXPECT_EQ(panel.FullScanState, 0) << c.under;
    EXPECT_EQ(PortScanRunning(), 0) << c.under;
    EXPECT_EQ(Dialogs().NameDialogOpen, 0) << c.under;
    EXPECT_EQ(FileType(dir_.path() + "/LOG"), kFileNone) << c.under;
  }
  Dialogs() = DialogState{};
  TypeIcons = savedIcons;
}

}  // namespace
}  // namespace tarvolis
