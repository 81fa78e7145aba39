// The panel tasks with the real probes against the lab's hosts (tools/lab/devices/):
// .20 web server, .21 SSH server, .22 refuses every TCP connect, .60 accepts and closes at once
// on 22, 80, 8081 and more.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/panel_tasks.h"
#include "base/text_keys.h"
#include "identify/port_rules.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "screen/analysis_panel.h"
#include "tests/support/lab_guard.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

class PanelTasksLab : public testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    Shared().LocalIp = AsciiText(test::kLabScannerIp);
    SetAppPaths(folder_.path());
    SetPanelProbesForTest(RealPanelProbes());
  }

  // Puts ip in slot 0 and opens the panel on it.
  void OpenPanelOn(const char16_t* ip) {
    ScopedLock lock(Mutexes().StatusMutex);
    Devices().DeviceIp[0] = ip;
    Devices().DeviceMac[0] = u"00:11:32:4a:77:01";
    Devices().DeviceCount = 1;
    Panel().PanelIp = ip;
    Panel().PanelGeneration = 3;
    PanelTasks().PopupHttpText.clear();
    PanelTasks().PopupSshText.clear();
    PanelTasks().PopupPortsText.clear();
  }

  test::TempFolder folder_;
};

TEST_F(PanelTasksLab, PopupScanOfAHostWithManyPorts) {
  OpenPanelOn(u"192.168.77.60");
  PopupScanThread(TPopupScanTask_Async{u"192.168.77.60", 3});
  ScopedLock lock(Mutexes().StatusMutex);
  const Text ports = Devices().DevicePorts[0];
  EXPECT_TRUE(Contains(ports, u"22") && Contains(ports, u"80") && Contains(ports, u"8081"))
      << TextToUtf8(ports);
  EXPECT_EQ(Devices().DevicePortsValid[0], 1);
  EXPECT_TRUE(StartsWith(PanelTasks().PopupPortsText, u"22 (")) << TextToUtf8(PanelTasks().PopupPortsText);
  // The listeners close without a word.
  EXPECT_EQ(PanelTasks().PopupHttpText, u"Risposta HTTP vuota");
  EXPECT_TRUE(StartsWith(PanelTasks().PopupSshText, u"Porta 22 Aperta"))
      << TextToUtf8(PanelTasks().PopupSshText);
}

TEST_F(PanelTasksLab, PopupScanReadsTheSshBanner) {
  OpenPanelOn(u"192.168.77.21");
  PopupScanThread(TPopupScanTask_Async{u"192.168.77.21", 3});
  ScopedLock lock(Mutexes().StatusMutex);
  const Text banner = PanelTasks().PopupSshText;
  EXPECT_TRUE(StartsWith(banner, u"SSH-2.0-")) << TextToUtf8(banner);
  EXPECT_TRUE(Contains(Devices().DeviceProbeNames[0], banner))
      << TextToUtf8(Devices().DeviceProbeNames[0]);
}

TEST_F(PanelTasksLab, StimulationOfAnSshHost) {
  OpenPanelOn(u"192.168.77.21");
  PanelTasks().StimBusy = 1;
  DeviceStimThread(TDeviceStimTask{u"192.168.77.21", 3});
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(PanelTasks().StimPhaseText, u"Completata - risposte ricevute");
  EXPECT_EQ(PanelTasks().StimGotAnswers, 1);
  EXPECT_EQ(PanelTasks().StimBusy, 0);
  EXPECT_TRUE(PortListHas(Devices().DevicePorts[0], 22)) << TextToUtf8(Devices().DevicePorts[0]);
  EXPECT_TRUE(StartsWith(Devices().DeviceProbeNames[0], u"SSH: SSH-2.0-"))
      << TextToUtf8(Devices().DeviceProbeNames[0]);
}

TEST_F(PanelTasksLab, PortEightyPreview) {
  const Text web = HttpPort80Probe(u"192.168.77.20");
  EXPECT_TRUE(StartsWith(web, u"HTTP/1.")) << TextToUtf8(web);
  EXPECT_LE(std::count(web.begin(), web.end(), u'\n'), 2);
  EXPECT_EQ(HttpPort80Probe(u"192.168.77.22"), u"Impossibile connettersi alla porta 80");
}

TEST_F(PanelTasksLab, PingOfAnAnsweringHost) {
  PanelTasks().IcmpTestBusy = 1;
  IcmpTestThread(u"192.168.77.21");
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_TRUE(StartsWith(PanelTasks().IcmpTestResult, u"Risposta in"))
      << TextToUtf8(PanelTasks().IcmpTestResult);
  EXPECT_EQ(PanelTasks().IcmpTestBusy, 0);
}

}  // namespace
}  // namespace tarvolis
