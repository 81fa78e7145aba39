#include "app/panel_tasks.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "identify/port_rules.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "probes/net_socket.h"
#include "screen/analysis_panel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

// What the fake probes answer; set before a task runs, read-only while it runs.
struct FakeAnswers {
  std::vector<std::string> scans;  // ScanKnownPorts texts in call order (the last one repeats)
  std::vector<int> scanCounts;
  int arp = 0;
  int tuyaResult = 0;
  std::string tuya;
  int banner8081Result = 0;
  std::string banner8081;
  int sshResult = 0;
  std::string ssh;
  int ping = -1;
  Text httpPreview;
  Text server;
  Text model;
  bool closePanelDuringScan = false;
};

FakeAnswers g_answers;
std::atomic<int> g_scanCalls{0};
std::atomic<int> g_probeCalls{0};  // every probe other than the port scan
std::vector<int> g_handshakePorts;  // written by the task thread only

void Copy(const std::string& text, char* out, int32_t size) {
  std::strncpy(out, text.c_str(), static_cast<size_t>(size) - 1);
  out[size - 1] = '\0';
}

int FakeScan(const char*, char* out, int32_t size) {
  const size_t call = static_cast<size_t>(g_scanCalls++);
  const size_t i = std::min(call, g_answers.scans.size() - 1);
  Copy(g_answers.scans[i], out, size);
  if (g_answers.closePanelDuringScan) {
    ScopedLock lock(Mutexes().StatusMutex);
    Panel().PanelGeneration += 1;
  }
  return g_answers.scanCounts[i];
}
int FakeTuya(const char*, char* out, int32_t size) {
  ++g_probeCalls;
  Copy(g_answers.tuya, out, size);
  return g_answers.tuyaResult;
}
int Fake8081(const char*, char* out, int32_t size) {
  ++g_probeCalls;
  Copy(g_answers.banner8081, out, size);
  return g_answers.banner8081Result;
}
int FakeSsh(const char*, char* out, int32_t size) {
  ++g_probeCalls;
  if (g_answers.sshResult == 1) Copy(g_answers.ssh, out, size);
  return g_answers.sshResult;
}
int FakeArp(const char*, char* out) {
  ++g_probeCalls;
  Copy(g_answers.arp == 1 ? "AA:BB:CC:00:00:01" : "", out, 18);
  return g_answers.arp;
}
int FakeConnect(const char*, int port, int) {
  g_handshakePorts.push_back(port);
  return 2;
}
int FakePing(const char*) {
  ++g_probeCalls;
  return g_answers.ping;
}
Text FakeHttp(TextView) {
  ++g_probeCalls;
  return g_answers.httpPreview;
}
Text FakeServer(TextView) {
  ++g_probeCalls;
  return g_answers.server;
}
Text FakeModel(TextView) {
  ++g_probeCalls;
  return g_answers.model;
}
void FakeSleep(int) {}

constexpr char16_t kIp[] = u"192.168.77.40";
constexpr char16_t kOpening[] = u"Apertura in corso...";
const char kDebianBanner[] = "SSH-2.0-OpenSSH_9.2p1 Debian-2";

class PanelTasksTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    Shared().LocalIp = u"192.168.77.10";
    SetAppPaths(folder_.path());
    g_answers = FakeAnswers();
    g_answers.scans = {"Nessuna porta standard aperta"};
    g_answers.scanCounts = {0};
    g_scanCalls = 0;
    g_probeCalls = 0;
    g_handshakePorts.clear();
    SetPanelProbesForTest(PanelProbeEngine{&FakeScan, &FakeTuya, &Fake8081, &FakeSsh, &FakeArp,
                                           &FakeConnect, &FakePing, &FakeHttp, &FakeServer,
                                           &FakeModel, &FakeSleep});
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& t = Devices();
    t.DeviceIp[0] = kIp;
    t.DeviceMac[0] = u"00:11:22:33:44:55";
    t.DeviceState[0] = kDeviceAnswered;
    t.DeviceCount = 1;
    Shared().CycleNumber = 4;
    Panel().PanelOpen = 1;
    Panel().PanelIp = kIp;
    Panel().PanelGeneration = 7;
    PanelTaskState& p = PanelTasks();
    p.PopupPortsText = kOpening;
    p.PopupSshText = kOpening;
    p.Popup8081Text.clear();
    p.PopupHttpText.clear();
    p.PanelProbeNames.clear();
    p.StimBusy = 1;
    p.StimPhaseText = u"Avvio...";
    p.StimGotAnswers = 0;
    p.IcmpTestResult.clear();
  }
  void TearDown() override {
    // A started task ends before the fakes and the state it writes go away.
    EXPECT_TRUE(WaitForPanelTasksForTest(static_cast<int>(test::kPatienceMs)))
        << "a started panel task still runs";
    SetPanelProbesForTest(RealPanelProbes());
  }

  void StorePorts(const char16_t* ports) {
    ScopedLock lock(Mutexes().StatusMutex);
    Devices().DevicePorts[0] = ports;
    Devices().DevicePortsCycle[0] = 2;
    Devices().DevicePortsValid[0] = 1;
  }
  static void Popup(TextView ip = kIp) { PopupScanThread(TPopupScanTask_Async{Text(ip), 7}); }
  static void Stimulate(int32_t generation = 7) {
    DeviceStimThread(TDeviceStimTask{Text(kIp), generation});
  }

  test::TempFolder folder_;
};

TEST_F(PanelTasksTest, PopupOutsideTheLanProbesNothing) {
  Popup(u"10.0.0.5");
  EXPECT_EQ(g_scanCalls, 0);
  EXPECT_EQ(g_probeCalls, 0);
  EXPECT_EQ(PanelTasks().PopupPortsText, u"Scansione porte saltata (Dispositivo ARP non 192.x)");
  EXPECT_EQ(PanelTasks().PopupSshText, u"Disattivata");
}

TEST_F(PanelTasksTest, PopupReusesStoredPortsAndReadsADebianBanner) {
  StorePorts(u"22, 80");
  g_answers.httpPreview = u"HTTP/1.1 200 OK";
  g_answers.sshResult = 1;
  g_answers.ssh = kDebianBanner;
  Popup();
  EXPECT_EQ(g_scanCalls, 0);
  const PanelTaskState& p = PanelTasks();
  EXPECT_EQ(p.PopupPortsText, PortsSummary(u"22, 80"));
  EXPECT_EQ(p.PopupHttpText, u"HTTP/1.1 200 OK");
  EXPECT_EQ(p.PopupSshText, Utf8ToText(kDebianBanner));
  const DeviceTable& t = Devices();
  EXPECT_EQ(t.DeviceProbeNames[0], u"Debian Linux [SSH] " + Utf8ToText(kDebianBanner));
  EXPECT_EQ(t.DeviceOsScan[0], 19);
  EXPECT_EQ(t.DeviceOsAssigned[0], 19);
  EXPECT_EQ(t.DeviceOsFinal[0], 19);
  EXPECT_EQ(t.DevicePortsCycle[0], 2);  // the stored list is kept as it was
}

TEST_F(PanelTasksTest, PopupWithNoOpenPortGivesTheNoPortTexts) {
  // Stored "nothing open" and a fresh scan finding nothing end the same way, without probes.
  for (const bool stored : {true, false}) {
    SetUp();
    if (stored) StorePorts(u"Nessuna porta standard aperta");
    Popup();
    EXPECT_EQ(g_scanCalls, stored ? 0 : 1);
    EXPECT_EQ(g_probeCalls, 0);
    EXPECT_EQ(PanelTasks().PopupPortsText, u"Nessuna porta standard aperta");
    EXPECT_EQ(PanelTasks().PopupSshText, u"Chiusa / Non Rilevata");
    EXPECT_EQ(Devices().DevicePorts[0], u"Nessuna porta standard aperta");
    EXPECT_EQ(Devices().DevicePortsValid[0], 1);
  }
}

TEST_F(PanelTasksTest, PopupClosedDuringTheScanStoresPortsButPostsNothing) {
  g_answers.scans = {"22, 80 "};
  g_answers.scanCounts = {2};
  g_answers.sshResult = 1;
  g_answers.ssh = kDebianBanner;
  g_answers.httpPreview = u"HTTP/1.1 200 OK";
  g_answers.closePanelDuringScan = true;
  Popup();
  const DeviceTable& t = Devices();
  EXPECT_EQ(t.DevicePorts[0], u"22, 80");
  EXPECT_EQ(t.DevicePortsCycle[0], 4);
  EXPECT_EQ(t.DevicePortsValid[0], 1);
  EXPECT_TRUE(t.DeviceProbeNames[0].empty());
  EXPECT_EQ(t.DeviceOsFinal[0], 0);
  const PanelTaskState& p = PanelTasks();
  EXPECT_EQ(p.PopupPortsText, kOpening);
  EXPECT_EQ(p.PopupSshText, kOpening);
  EXPECT_TRUE(p.PopupHttpText.empty());
}

TEST_F(PanelTasksTest, PopupServicePreviewsAndSshLines) {
  struct Case {
    const char16_t* ports;
    int sshResult;
    const char16_t* sshText;
  };
  const Case cases[] = {
      {u"6668, 8081", 1, u"Chiusa / Non Rilevata"},  // 22 not listed: no banner asked
      {u"22, 6668, 8081", 0, u"Porta 22 Aperta (Banner non presente)"},
  };
  for (const Case& c : cases) {
    SetUp();
    StorePorts(c.ports);
    g_answers.tuyaResult = 1;
    g_answers.tuya = "  Tuya attivo  ";
    g_answers.banner8081Result = 1;
    g_answers.banner8081 = " hello\r\n";
    g_answers.sshResult = c.sshResult;
    g_answers.ssh = kDebianBanner;
    Popup();
    const PanelTaskState& p = PanelTasks();
    EXPECT_EQ(p.PopupSshText, c.sshText) << TextToUtf8(c.ports);
    EXPECT_EQ(p.Popup8081Text, u"hello");
    EXPECT_EQ(p.PanelProbeNames, u"Tuya attivo");
    EXPECT_EQ(Devices().DeviceProbeNames[0], u"Tuya attivo");
    EXPECT_TRUE(p.PopupHttpText.empty());  // 80 not listed
  }
}

TEST_F(PanelTasksTest, StimulationWithoutAnyAnswer) {
  Stimulate();
  const PanelTaskState& p = PanelTasks();
  EXPECT_EQ(p.StimPhaseText, u"Completata - nessuna nuova risposta");
  EXPECT_EQ(p.StimGotAnswers, 0);
  EXPECT_EQ(p.StimBusy, 0);
  EXPECT_EQ(g_scanCalls, 2);
  EXPECT_TRUE(g_handshakePorts.empty());
  EXPECT_EQ(Devices().DevicePortsValid[0], 0);
  EXPECT_EQ(p.PopupPortsText, kOpening);
}

TEST_F(PanelTasksTest, StimulationHandshakesOnlyTheFirstTwelvePorts) {
  // The later scan found nothing: the list of the first one is used.
  g_answers.scans = {"1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14", "Nessuna porta standard aperta"};
  g_answers.scanCounts = {14, 0};
  Stimulate();
  const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(g_handshakePorts, expected);
  EXPECT_EQ(Devices().DevicePorts[0], u"1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14");
  EXPECT_EQ(Devices().DevicePortsCycle[0], 4);
  EXPECT_EQ(PanelTasks().StimGotAnswers, 1);
  EXPECT_EQ(PanelTasks().StimPhaseText, u"Completata - risposte ricevute");
}

TEST_F(PanelTasksTest, StimulationStoresServerModelAndSsh) {
  struct Case {
    const char16_t* server;
    int32_t assignedOs;
    int32_t expectedOs;
  };
  const Case cases[] = {
      {u"Apache (Linux)", 0, 6},
      {u"Apache (Linux)", 18, 18},  // already a specific Linux
      {u"Linux Android", 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    {
      ScopedLock lock(Mutexes().StatusMutex);
      Devices().DeviceOsAssigned[0] = c.assignedOs;
      Devices().DeviceOsFinal[0] = c.assignedOs;
    }
    g_answers.scans = {"22, 80"};
    g_answers.scanCounts = {2};
    g_answers.server = c.server;
    g_answers.model = u"  DCS-930  ";
    g_answers.httpPreview = u"HTTP/1.1 200 OK";
    g_answers.sshResult = 1;
    g_answers.ssh = std::string(kDebianBanner) + "  ";
    Stimulate();
    const DeviceTable& t = Devices();
    EXPECT_EQ(t.DeviceOsFinal[0], c.expectedOs) << TextToUtf8(c.server);
    EXPECT_EQ(t.DeviceHttpServer[0], c.server);
    EXPECT_EQ(t.DeviceModel[0], u"DCS-930");
    EXPECT_EQ(t.DeviceProbeNames[0], u"SSH: " + Utf8ToText(kDebianBanner));
    const PanelTaskState& p = PanelTasks();
    EXPECT_EQ(p.PopupSshText, Utf8ToText(kDebianBanner));
    EXPECT_EQ(p.PopupHttpText, u"HTTP/1.1 200 OK");
    EXPECT_EQ(p.PopupPortsText, PortsSummary(u"22, 80"));
    EXPECT_EQ(p.StimBusy, 0);
  }
}

TEST_F(PanelTasksTest, StaleStimulationOnlyEndsItsPhase) {
  for (const bool otherDevice : {false, true}) {
    SetUp();
    g_answers.scans = {"22, 80"};
    g_answers.scanCounts = {2};
    g_answers.model = u"Modello";
    if (otherDevice) {
      ScopedLock lock(Mutexes().StatusMutex);
      Panel().PanelIp = u"192.168.77.41";
    }
    Stimulate(otherDevice ? 7 : 6);
    const DeviceTable& t = Devices();
    EXPECT_TRUE(t.DeviceModel[0].empty());
    EXPECT_TRUE(t.DevicePorts[0].empty());
    EXPECT_EQ(PanelTasks().PopupPortsText, kOpening);
    EXPECT_EQ(PanelTasks().StimBusy, 0);
    // The handshakes were answers whatever the panel shows now.
    EXPECT_EQ(PanelTasks().StimPhaseText, u"Completata - risposte ricevute");
  }
}

TEST_F(PanelTasksTest, PingResultTexts) {
  struct Case {
    int ms;
    const char16_t* text;
  };
  for (const Case& c : {Case{-1, u"Nessuna risposta ICMP"}, Case{0, u"Risposta in 0ms"},
                        Case{37, u"Risposta in 37ms"}}) {
    g_answers.ping = c.ms;
    PanelTasks().IcmpTestBusy = 1;
    IcmpTestThread(kIp);
    EXPECT_EQ(PanelTasks().IcmpTestResult, c.text);
    EXPECT_EQ(PanelTasks().IcmpTestBusy, 0);
  }
}

TEST_F(PanelTasksTest, DetachedTasksPostUnderTheLock) {
  // The frame loop reads the posted values while the threads run.
  g_answers.scans = {"22, 80"};
  g_answers.scanCounts = {2};
  g_answers.ping = 5;
  PanelTasks().IcmpTestBusy = 1;
  ASSERT_TRUE(StartDeviceStim(TDeviceStimTask{Text(kIp), 7}));
  ASSERT_TRUE(StartIcmpTest(Text(kIp)));
  Text phase;
  const bool ended = test::WaitUntil(
      [&phase] {
        ScopedLock lock(Mutexes().StatusMutex);
        phase = PanelTasks().StimPhaseText;
        return PanelTasks().StimBusy == 0 && PanelTasks().IcmpTestBusy == 0;
      },
      test::kPatienceMs, 1);
  ScopedLock lock(Mutexes().StatusMutex);
  ASSERT_TRUE(ended) << "awaited both tasks' end; StimBusy " << PanelTasks().StimBusy
                     << ", IcmpTestBusy " << PanelTasks().IcmpTestBusy;
  EXPECT_EQ(PanelTasks().StimBusy, 0);
  EXPECT_EQ(PanelTasks().StimPhaseText, u"Completata - risposte ricevute");
  EXPECT_EQ(PanelTasks().IcmpTestResult, u"Risposta in 5ms");
}

// ---- The port-80 reply reader over a local socket pair (no network) ----------------------------

// A deadline the reads whose peer sends and ends never reach: only the end of the bytes ends them.
constexpr int kNoLimitMs = static_cast<int>(test::kPatienceMs);

class HttpPreviewTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds_), 0); }
  void TearDown() override {
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  // Writes all of bytes, waiting while the pair's buffer is full.
  void Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = write(fds_[1], bytes.data() + sent, bytes.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void EndPeer() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(HttpPreviewTest, KeepsThreeNonBlankLinesWithoutCarriageReturns) {
  Send("HTTP/1.1 200 OK\r\n\r\n  \t \r\nServer: lighttpd\r\nContent-Type: text/html\r\nX: 4\r\n");
  EndPeer();
  EXPECT_EQ(ReadHttpPreviewLines(fds_[0], Deadline(kNoLimitMs)),
            u"HTTP/1.1 200 OK\nServer: lighttpd\nContent-Type: text/html");
}

TEST_F(HttpPreviewTest, LastLineWithoutLineFeedAndEmptyReply) {
  Send("\r\n\r\nHTTP/1.0 404");
  EndPeer();
  EXPECT_EQ(ReadHttpPreviewLines(fds_[0], Deadline(kNoLimitMs)), u"HTTP/1.0 404");
  TearDown();
  SetUp();
  Send("\r\n \r\n");
  EndPeer();
  EXPECT_EQ(ReadHttpPreviewLines(fds_[0], Deadline(kNoLimitMs)), u"");
}

TEST_F(HttpPreviewTest, SilentPeerEndsAtTheDeadlineWithWhatArrived) {
  constexpr int kLimitMs = 150;
  Send("HTTP/1.1 200 OK\r\nServer: x");  // the second line never ends
  Text got;
  const int64_t took = test::RunEndingWithin(
      kLimitMs, "the read of a silent peer",
      [&] { got = ReadHttpPreviewLines(fds_[0], Deadline(kLimitMs)); },
      [this] { EndPeer(); });  // ends a read that ignores its deadline
  EXPECT_EQ(got, u"HTTP/1.1 200 OK");
  EXPECT_GE(took, kLimitMs - 10);
  EXPECT_LT(took, test::EndsWithinMs(kLimitMs));
}

TEST_F(HttpPreviewTest, OverlongLineIsCutAndItsRestDropped) {
  std::thread writer([this] {
    Send("HTTP/1.1 200 OK\r\n");
    Send(std::string(100000, 'a'));
    Send("\r\nServer: x\r\n");
    EndPeer();
  });
  const Text got = ReadHttpPreviewLines(fds_[0], Deadline(kNoLimitMs));
  writer.join();
  EXPECT_EQ(got, u"HTTP/1.1 200 OK\n" + Text(2048, u'a') + u"\nServer: x");
}

TEST_F(HttpPreviewTest, LineWhoseEndArrivesPastTheCutIsCutToo) {
  // 2500 bytes and their line end in one piece: the end is in the receive that crosses 2048.
  Send("HTTP/1.1 200 OK\r\n" + std::string(2500, 'b') + "\r\nServer: x\r\n");
  EndPeer();
  EXPECT_EQ(ReadHttpPreviewLines(fds_[0], Deadline(kNoLimitMs)),
            u"HTTP/1.1 200 OK\n" + Text(2048, u'b') + u"\nServer: x");
}

}  // namespace
}  // namespace tarvolis
