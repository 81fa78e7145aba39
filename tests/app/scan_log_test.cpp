/*
 * Checks the text of the two logs the program saves, the scan log and the single-device log, down
 * to the byte. A fixture resets the shared device table, user lists and panel state, points the
 * program at a temporary folder and freezes both clocks, so file names, dates and banner times can
 * be spelled out. The tests fill the table and panel by hand, call the writer, then compare the
 * file in LOG with the expected lines. The editor that would show the log is replaced by a fake
 * that records the path, so an empty record means no log was offered to the user.
 */
#include "app/scan_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/panel_tasks.h"
#include "identify/os_codes.h"
#include "identify/port_rules.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "probes/dhcp_listener.h"
#include "probes/passive_listener.h"
#include "screen/analysis_panel.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

// Paths handed to the fake editor since SetUp last cleared the list. It is global because the
// editor hook is a plain function that cannot reach the fixture.
std::vector<std::string> g_opened;

bool FakeEditor(const std::string& path) {
  g_opened.push_back(path);
  return true;
}

// The CRLF in the answer is deliberate: the device log must keep the diagnostics on one line, so
// the expected text shows two spaces where the CR and LF stood.
int FakeDiagnostics(const char*, char* out, int32_t size, int) {
  std::snprintf(out, static_cast<size_t>(size), "origine: banner\r\nriga forgiata");
  return 1;
}

std::string B(TextView t) { return TextToUtf8(t); }
// Counts bytes, not characters, and also cuts longer text. A cell holding one middle dot therefore
// needs a width one larger than its column.
std::string Pad(std::string s, size_t w) {
  s.resize(w, ' ');
  return s;
}
const std::string kDot = "\xC2\xB7";  // the middle dot in UTF-8
const std::string kRule(176, '-');

// Ends the last line with LF too, so a log without its final line end fails the comparison.
std::string JoinLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// GoogleTest builds a new fixture for each test, so each one writes into its own temporary folder.
class LogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    ResetUserListsForTest();
    ResetObservedIpsForTest();
    SetAppPaths(folder_.path());
    // Banner expiry is checked against this value: 1000 + 5000 for a saved log, 1000 + 4000 for an
    // error.
    SetFakeClock(1000);
    // Appears as 134510 in scan log names and as 13-45-10 in device log names.
    SetFakeLocalTime({2026, 12, 19, 13, 45, 10});
    Panel() = PanelState{};
    PanelTaskState& t = PanelTasks();
    t.PopupPortsText.clear();
    t.PopupSshText.clear();
    t.Popup8081Text.clear();
    t.PopupHttpText.clear();
    g_opened.clear();
    SetTextEditorStarterForTest(FakeEditor);
    SetModelDiagnosticsForTest(FakeDiagnostics);
  }
  // The hooks and the clock outlive the fixture, so they are put back here; otherwise later tests
  // in the same process would still run on the fakes.
  void TearDown() override {
    SetTextEditorStarterForTest(nullptr);
    SetModelDiagnosticsForTest(nullptr);
    UseRealClock();
  }

  // Fills the next free slot and raises the count afterwards. Fields not set here keep what the
  // reset left, which the expected rows show as blanks and zeros.
  int32_t AddSlot(const char16_t* ip, const char16_t* mac) {
    DeviceTable& d = Devices();
    int32_t s = d.DeviceCount.load();
    d.DeviceIp[s] = ip;
    d.DeviceMac[s] = mac;
    d.DeviceCount = s + 1;
    return s;
  }

  std::string Log(const std::string& name) { return folder_ / ("LOG/" + name); }

  test::TempFolder folder_;
};

// An IPv4 address is reduced to its last two parts and padded to seven characters, the width of
// 100.254. Text that is not such an address, including the empty string, comes back unchanged and
// unpadded.
TEST(LogCells, ShortIpLabelPadColumnStripColons) {
  EXPECT_EQ(ShortIpLabel(u"192.168.1.5"), u"1.5    ");
  EXPECT_EQ(ShortIpLabel(u"192.168.100.254"), u"100.254");
  EXPECT_EQ(ShortIpLabel(u"10.0.1.10"), u"1.10   ");
  EXPECT_EQ(ShortIpLabel(u"host.lan"), u"host.lan");
  EXPECT_EQ(ShortIpLabel(u""), u"");
  EXPECT_EQ(PadColumn(u"abc", 5), u"abc  ");
  EXPECT_EQ(PadColumn(std::u16string(40, u'v'), 32), std::u16string(32, u'v'));
  // Text too wide for its column has two outcomes: this address leaves only blanks, while the time
  // below is cut to 13:45.
  EXPECT_EQ(PadColumn(u"192.168.1.1", 4), u"    ");
  EXPECT_EQ(PadColumn(u"13:45:10", 5), u"13:45");
  EXPECT_EQ(StripColons(u"13:45:10"), u"134510");
}

// The result is the full scan's ports minus the standard ones, in summary form: 22, 80, 8443
// against 22, 80 leaves 8443. It is empty, with no summary wording, when nothing is left.
TEST(LogCells, PortsAddedByFullScan) {
  EXPECT_EQ(PortsAddedByFullScan(u"22, 80, 8443", u"22, 80"), PortsSummary(u"8443"));
  // The panel passes its standard line as it shows it: a summary.
  EXPECT_EQ(PortsAddedByFullScan(u"22, 80, 8443", PortsSummary(u"22, 80")), PortsSummary(u"8443"));
  EXPECT_EQ(PortsAddedByFullScan(u"22, 80", PortsSummary(u"22, 80")), u"");
  EXPECT_EQ(PortsAddedByFullScan(u"22, 80, 8443, 9000", u"22, 80"), PortsSummary(u"8443,9000"));
  EXPECT_EQ(PortsAddedByFullScan(u"22, 80", u"22, 80"), u"");
  EXPECT_EQ(PortsAddedByFullScan(u"", u"22"), u"");
  EXPECT_EQ(PortsAddedByFullScan(u"Nessuna porta aperta", u""), u"");
  // Items that are not port numbers are skipped, not read as a prefix.
  EXPECT_EQ(PortsAddedByFullScan(u"abc, 0, -5, 12x, 443", u"Nessuna porta standard aperta"),
            PortsSummary(u"443"));
}

TEST_F(LogsTest, ScanLogLinesOfASmallTable) {
  {
    ScopedLock lock(Mutexes().StatusMutex);
    Shared().LocalIp = u"10.77.0.9";
  }
  Shared().PassiveListenerActive = 1;
  DeviceTable& d = Devices();
  int32_t a = AddSlot(u"192.168.1.5", u"AA:BB:CC:DD:EE:FF");
  d.DeviceFirstSeen[a] = u"13:45:10";
  d.DeviceVendor[a] = u"Acme|Corp";
  d.DeviceHostNames[a] = u"pc1 | pc1.local";
  d.DeviceType[a] = 30;
  d.DeviceOsFinal[a] = 6;
  d.DeviceOsAssigned[a] = 6;
  d.DeviceProbeNames[a] = u"ARP | mDNS";
  // Uses the same MAC and host names as slot a, so its type cell reads 30 / 12. Slot b has no
  // override and shows just 5.
  SetIconOverride(u"AA:BB:CC:DD:EE:FF", u"pc1 | pc1.local", 12);
  // Hostile texts: line breaks, separators and a path must stay inside their cells.
  int32_t b = AddSlot(u"192.168.100.254", u"../../etc/passwd");
  d.DeviceVendor[b] = u"Evil\r\nLOG SCANSIONE RETE - BUILD 1 - CICLO #9 and more";
  d.DeviceHostNames[b] = u"../../x\n|y";
  d.DeviceProbeNames[b] = u"a\rb";
  d.DeviceType[b] = 5;
  // Three registrations of two devices in this cycle.
  for (int32_t slot : {a, b, a}) {
    // Slot a is registered twice, yet the log must report 2 devices, so the count is of distinct
    // devices and not of entries.
    TDeviceInfo seen;
    seen.ip = d.DeviceIp[slot];
    seen.mac = d.DeviceMac[slot];
    Shared().DevicesThisCycle.push_back(seen);
  }

  // The duration is printed with nine significant digits, which exposes the float's rounding:
  // 41.234f becomes 41.2340012.
  WriteScanLog(41.234f, 3);

  const std::string name = "scan_log_19_Dec_2026_134510_ciclo3.txt";
  ASSERT_EQ(g_opened, std::vector<std::string>{Log(name)});
  // Each device takes two rows between rules: address, time, vendor and hosts, then MAC, codes and
  // probes. The first column is eight characters wide, so ../../etc/passwd is cut to ../../et. CR
  // and LF each become one space and a bar becomes a middle dot, so device text cannot start a row
  // or add a column.
  std::vector<std::string> expected = {
      "LOG SCANSIONE RETE - BUILD 678 - CICLO #3",
      "Build programma: 678",
      "Data/Ora: 19 Dec 2026 13:45:10",
      "PC scansione - Sistema operativo: " + B(PcOsText()),
      "PC scansione - Processore: " + B(PcCpuText()),
      "PC scansione - Scheda di rete: " + B(AdapterText(u"10.77.0.9")),
      "PC scansione - IP locale: 10.77.0.9",
      "Dispositivi Rilevati: 2",
      "Listener passivo: attivo=1  host sentiti=0  eventi=0",
      "Listener DHCP: attivo=0  catturate=" + std::to_string(DhcpPacketCount()) +
          "  nomi noti=" + std::to_string(DhcpNamedCount()) + "  caricati da file=0",
      "Durata Scansione: 41.2340012 secondi",
      "",
      kRule,
      // 32 characters: the dot takes two bytes.
      "1.5      | 13:45 | " + Pad("Acme" + kDot + "Corp", 33) + " | pc1 " + kDot + " pc1.local",
      "AA:BB:CC |       | " + Pad("30 / 12 - 6   - 6   - 0  ", 32) + " | ARP " + kDot + " mDNS",
      kRule,
      "100.254  |       | Evil  LOG SCANSIONE RETE - BUILD | ../../x " + kDot + "y",
      "../../et |       | " + Pad("5       - 0   - 0   - 0  ", 32) + " | a b",
      kRule,
  };
  auto bytes = ReadFileBytes(Log(name));
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, JoinLf(expected));
}

TEST_F(LogsTest, ScanLogNeedsAWritableFolder) {
  // A regular file named LOG stands where the folder is needed. The temporary stream closes at the
  // end of this statement, so the file is in place before the writer runs.
  std::ofstream(folder_ / "LOG") << "not a folder";
  WriteScanLog(1.0f, 2);
  EXPECT_TRUE(g_opened.empty());
  EXPECT_EQ(FileType(folder_ / "LOG"), kFileRegular);
}

TEST_F(LogsTest, DeviceLogOfAPanelDevice) {
  Shared().LocalIp = u"192.168.1.10";
  int32_t s = AddSlot(u"192.168.1.5", u"AA:BB:CC:DD:EE:FF");
  DeviceTable& d = Devices();
  d.DeviceOsFinal[s] = 6;
  d.DeviceOsAssigned[s] = 7;
  d.DeviceOsScan[s] = 2;
  d.DeviceModel[s] = u"RT-1\r\nX";
  d.DeviceHttpServer[s] = u"lighttpd";
  d.DeviceIdentifiedName[s] = u"  Router  ";
  PanelState& p = Panel();
  p.PanelIp = u"192.168.1.5";
  p.PanelMac = u"AA:BB:CC:DD:EE:FF";
  p.PanelVendor = u"Acme";
  // Must equal PanelIp for the line of added ports to appear; the next test uses a different
  // address and gets no such line.
  p.FullScanIp = u"192.168.1.5";
  p.FullScanPorts = u"22, 80, 8443";
  PanelTaskState& t = PanelTasks();
  t.PopupSshText = u"SSH-2.0-x";
  t.PopupPortsText = PortsSummary(u"22, 80");  // the panel's line, as the pop-up scan posts it
  t.Popup8081Text = u"hello\nworld";
  // The HTTP preview is the one text that keeps its line breaks, with CRLF turned into LF. The
  // 8081 preview above is flattened to a single line.
  t.PopupHttpText = u"HTTP/1.1 200 OK\r\nServer: x\n\nbody";

  WriteDeviceLog(s, u"router | router.lan", u"RT-1 (HTTP)");

  const std::string name = "AA-BB-CC-DD-EE-FF_19_Dec_2026_13-45-10.txt";
  ASSERT_EQ(g_opened, std::vector<std::string>{Log(name)});
  std::vector<std::string> expected = {
      "LOG SINGOLO DISPOSITIVO",
      "Data/Ora: 19 Dec 2026 13:45:10",
      "",
      "Indirizzo IP: 192.168.1.5",
      "Indirizzo MAC: AA:BB:CC:DD:EE:FF",
      "Nome Host: router | router.lan",
      "Produttore: Acme",
      "Nome identificato dal programma: Router",
      "OS definitivo: " + B(OsName(6)) + " [6]",
      "OS assegnato: " + B(OsName(7)) + " [7]",
      "OS da scansione: " + B(OsName(2)) + " [2]",
      "Modello / rilevazioni complete: RT-1 (HTTP)",
      "Modello grezzo: RT-1  X",
      "Diagnostica origine modello: origine: banner  riga forgiata",
      "HTTP Server: lighttpd",
      "Servizio SSH (22): SSH-2.0-x",
      "Porte TCP aperte: " + B(PortsSummary(u"22, 80")),
      "Porte aggiunte dalla scansione completa: " + B(PortsSummary(u"8443")),
      "Anteprima servizio TCP 8081: hello world",
      "",
      "ANTEPRIMA HTTP COMPLETA:",
      "HTTP/1.1 200 OK",
      "Server: x",
      "",
      "body",
  };
  auto bytes = ReadFileBytes(Log(name));
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, JoinLf(expected));
  StatusBanner banner = ReadBanner();
  EXPECT_EQ(banner.text, u"Log dispositivo salvato: " + BytesToText(name));
  EXPECT_FALSE(banner.isError);
  EXPECT_EQ(banner.until, 1000 + 5000);
}

TEST_F(LogsTest, DeviceLogOfAVanishedSlotAndAnotherDevicesFullScan) {
  PanelState& p = Panel();
  p.PanelIp = u"10.0.0.8";  // not a "192." address: no model diagnostics
  p.PanelOsCode = 9;
  p.FullScanIp = u"10.0.0.99";
  p.FullScanPorts = u"22, 8443";
  PanelTasks().PopupPortsText = u"22";

  // Slot -1 means the device has no table entry. The final OS then comes from the panel's own
  // code, 9, while the assigned and scanned codes print as an empty name with [0].
  WriteDeviceLog(-1, u"", u"");

  ASSERT_EQ(g_opened.size(), 1u);
  auto lines = ReadLines(g_opened[0]);
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 17u);  // no added ports, no 8081 and no HTTP lines
  EXPECT_EQ((*lines)[7], "Nome identificato dal programma: Nessuna identificazione automatica");
  EXPECT_EQ((*lines)[8], "OS definitivo: " + B(OsName(9)) + " [9]");
  EXPECT_EQ((*lines)[9], "OS assegnato:  [0]");
  EXPECT_EQ((*lines)[10], "OS da scansione:  [0]");
  EXPECT_EQ((*lines)[13], "Diagnostica origine modello: ");
}

// Letters and digits stay, a space or underscore gives an underscore, and colons, dots, slashes,
// bars and line breaks each give a dash. A blank MAC gets a fixed name, and the MAC part stops at
// 64 characters.
TEST_F(LogsTest, DeviceLogFileNameComesOnlyFromSafeCharacters) {
  struct Case {
    const char16_t* mac;
    const char16_t* expected;
  } cases[] = {
      {u"AA:BB:CC:DD:EE:FF", u"AA-BB-CC-DD-EE-FF_19_Dec_2026_13-45-10.txt"},
      {u"  ", u"MAC_SCONOSCIUTO_19_Dec_2026_13-45-10.txt"},
      {u"a b\\c", u"a_b-c_19_Dec_2026_13-45-10.txt"},
      {u"../../x:y\r\n|", u"------x-y---_19_Dec_2026_13-45-10.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceLogFileName(c.mac), c.expected);
  EXPECT_EQ(DeviceLogFileName(std::u16string(300, u'A')),
            std::u16string(64, u'A') + u"_19_Dec_2026_13-45-10.txt");

  // The same rule checked through the writer: nine dots and slashes become nine dashes, so the
  // file lands inside LOG instead of climbing out of it.
  Panel().PanelMac = u"../../../escape";
  WriteDeviceLog(-1, u"", u"");
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], Log("---------escape_19_Dec_2026_13-45-10.txt"));
  EXPECT_EQ(FileType(g_opened[0]), kFileRegular);
}

// Unlike the scan log test with a blocked folder, this one also expects an error banner, shown for
// 4000 rather than 5000.
TEST_F(LogsTest, DeviceLogReportsAFileThatCannotBeWritten) {
  std::ofstream(folder_ / "LOG") << "not a folder";
  WriteDeviceLog(-1, u"", u"");
  EXPECT_TRUE(g_opened.empty());
  StatusBanner banner = ReadBanner();
  EXPECT_EQ(banner.text, u"ERRORE: impossibile creare il log del dispositivo");
  EXPECT_TRUE(banner.isError);
  EXPECT_EQ(banner.until, 1000 + 4000);
}

}  // namespace
}  // namespace tarvolis
