// The SALVA LOG button of the bottom bar, from the second cycle on: a click writes the scan log
// of the device table and opens that file in the text editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scan_log.h"
#include "model/device_table.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "screen/analysis_panel.h"
#include "screen/button_bar.h"
#include "screen/main_screen.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

std::vector<std::string> g_opened;

bool RecordEditor(const std::string& path) {
  g_opened.push_back(path);
  return true;
}

TEST(SaveLogButton, AClickFromTheSecondCycleWritesTheTableAndOpensTheLog) {
  test::TempFolder folder;
  ResetCoreStateForTest();
  ResetUserListsForTest();
  SetAppPaths(folder.path());
  SetFakeClock(7000000);
  SetFakeLocalTime({2026, 12, 19, 13, 45, 10});
  Panel().PanelOpen = 0;
  g_opened.clear();
  SetTextEditorStarterForTest(RecordEditor);
  DeviceTable& d = Devices();
  d.DeviceIp[0] = u"192.168.1.5";
  d.DeviceMac[0] = u"AA:BB:CC:DD:EE:FF";
  d.DeviceVendor[0] = u"Acme";
  d.DeviceFirstSeen[0] = u"13:45:10";
  d.DeviceHostNames[0] = u"nas";
  d.DeviceCount = 1;
  Shared().CycleNumber = 2;

  SimulateMouseMove(60, 690);
  MainScreen().MouseHitLatch = 1;
  SaveLogButton();
  SetTextEditorStarterForTest(nullptr);
  UseRealClock();

  const std::string path = folder.path() + "/LOG/scan_log_19_Dec_2026_134510_ciclo2.txt";
  ASSERT_EQ(g_opened, std::vector<std::string>{path}) << "the written log is opened, once";
  const std::string log = ReadFileBytes(path).value_or("");
  EXPECT_EQ(log.rfind("LOG SCANSIONE RETE - BUILD 678 - CICLO #2", 0), 0u) << log;
  // The device's two lines: short address, first-seen time, vendor, host; vendor prefix of the MAC.
  EXPECT_NE(log.find("1.5      | 13:45 | Acme"), std::string::npos) << log;
  EXPECT_NE(log.find("| nas"), std::string::npos) << log;
  EXPECT_NE(log.find("AA:BB:CC |"), std::string::npos) << log;
}

}  // namespace
}  // namespace tarvolis
