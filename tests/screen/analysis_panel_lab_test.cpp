// The analysis panel of the real program, under Xvfb inside the lab's scanner namespace, on the
// lab host 192.168.77.66 (tools/lab/devices/66-panel.sh: 22, 80 and 445 open, and 12345 that
// only the full scan finds; the host logs every connection it accepts). The program shows a
// fixed device table (its test fixture) and is driven by clicks.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "identify/code_icons.h"
#include "identify/port_rules.h"
#include "screen/dialogs.h"
#include "tests/support/lab_guard.h"
#include "tests/support/screen_harness.h"
#include "tests/support/time_limits.h"

namespace tarvolis::test {
namespace {

constexpr char kHost[] = "192.168.77.66";
constexpr char kMac[] = "00:11:32:4a:77:66";
const char kFixture[] =
    "device\nip=192.168.77.66\nmac=00:11:32:4a:77:66\nhost=panelhost\nvendor=Synology\n"
    "state=1\nanswered=1\ntrusted=1\n";

// Normal layout, window scale 1: the panel's corner is at (250, 70).
constexpr int kPx = 250;
constexpr int kPy = 70;
constexpr int kCardX = 2 + 150, kCardY = 30;            // slot 0
constexpr int kStimX = kPx + 97, kStimY = kPy + 271;    // the buttons' middles
constexpr int kFullX = kPx + 97, kFullY = kPy + 316;
constexpr int kPingX = kPx + 97, kPingY = kPy + 364;
constexpr int kLogX = kPx + 790, kLogY = kPy + 18;
constexpr int kIconX = kPx + 99, kIconY = kPy + 92;

// The lab host's log of accepted connections, one port a line.
std::string ConnectionLogPath() {
  const char* scanner = std::getenv("TARVOLIS_LAB_SCANNER");
  std::string lab = scanner && *scanner ? scanner : "tvl-scan";
  lab = lab.substr(0, lab.rfind("-scan"));
  return "/var/lib/tarvolis-lab/" + lab + "/panelhost/log/connections.log";
}

// Connections the host accepted, on the port given or on any.
int ConnectionCount(const std::string& port = "") {
  std::ifstream in(ConnectionLogPath());
  int lines = 0;
  for (std::string line; std::getline(in, line);)
    if (port.empty() || line == port) ++lines;
  return lines;
}

// The pop-up scan connects to port 22 twice: its port probe and, last of all, the banner grab.
constexpr int kPopupSshConnections = 2;

std::string LastLineWith(const std::string& text, const std::string& prefix) {
  std::string found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) found = line;
  return found;
}

// The program's last "[FIXTURE] TASKS" line once it holds `needle`; empty after the time.
std::string WaitForTasks(ProgramUnderTest& program, const std::string& needle, int64_t timeoutMs = kPatienceMs) {
  std::string line;
  if (WaitUntil([&] {
        line = LastLineWith(program.Output(), "[FIXTURE] TASKS ");
        return line.find(needle) != std::string::npos;
      },
      timeoutMs, 100))
    return line;
  return {};
}

std::string TasksLine(ProgramUnderTest& program) {
  return LastLineWith(program.Output(), "[FIXTURE] TASKS ");
}

bool AreaIs(const WindowImage& w, const PixelRect& area, Rgb colour) {
  return w.Count(area, colour, 3) >= area.w * area.h * 9 / 10;
}

bool PanelShown(const WindowImage& w) {
  return AreaIs(w, {kPx + 200, kPy + 1, 360, 3}, {0, 140, 180}) &&
         AreaIs(w, {kPx + 420, kPy + 466, 260, 24}, {30, 34, 42});
}

// The device log the panel wrote (the only file in LOG/ once its temporary file is renamed),
// line ends dropped.
std::vector<std::string> DeviceLogLines(const std::string& folder) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/LOG", ec)) {
    if (entry.path().extension() == ".tmp") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  return lines;
}

std::string LogLine(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) return line;
  return "(no line \"" + prefix + "\")";
}

void SaveShot(ProgramUnderTest& program, const char* name) {
  if (auto shot = program.Grab()) shot->SavePpm(std::string(TARVOLIS_BINARY_DIR) + "/" + name);
}

// The program on the fixture, its panel open on the lab host and the pop-up scan's probes over.
class PanelOnLabHost : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InLabScannerNamespace()) << "lab tests run only in the lab";
    ASSERT_TRUE(display_.ok()) << "Xvfb did not start";
    ProgramOptions options;
    options.inLabScanner = true;
    options.files.push_back({"panel_fixture.txt", kFixture});
    options.env.emplace_back("TARVOLIS_TEST_FIXTURE", "panel_fixture.txt");
    // The device log opens in the text editor: a stand-in that does nothing (found through the
    // program folder's bin/, the working directory of the program).
    options.files.push_back({"bin/xdg-open", "#!/bin/sh\nexit 0\n", 0755});
    options.env.emplace_back("PATH", "bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
    program_ = std::make_unique<ProgramUnderTest>(display_, options);
    ProgramUnderTest& program = *program_;
    ASSERT_TRUE(program.started()) << program.error();
    ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << program.Output();
    ASSERT_FALSE(WaitForTasks(program, "ports=").empty()) << program.Output();
    const int sshBefore = ConnectionCount("22");
    program.Click(kCardX, kCardY);
    // The pop-up scan: the standard ports, then the port 80 preview and the SSH line.
    ASSERT_FALSE(WaitForTasks(program, "ports=" + Utf8(PortsSummary(u"22, 80, 445"))).empty())
        << program.Output();
    WaitUntil([&] { return TasksLine(program).find("ssh=Apertura in corso") == std::string::npos; },
              kPatienceMs, 100);
    ASSERT_EQ(TasksLine(program).find("ssh=Apertura in corso"), std::string::npos) << program.Output();
    // The host logs a connection once it has closed it: the banner grab's may still be on its way.
    EXPECT_TRUE(WaitUntil([&] { return ConnectionCount("22") >= sshBefore + kPopupSshConnections; }))
        << "the host logged " << ConnectionCount("22") - sshBefore << " connections to port 22 of the pop-up scan";
    program.MoveMouse(kPx + 550, kPy + 440);
    const auto shown = program.WaitForPixels(kPatienceMs, PanelShown);
    ASSERT_TRUE(shown && PanelShown(*shown)) << program.Output();
  }
  void TearDown() override {
    if (!program_) return;
    program_->RequestClose();
    program_->WaitForExit(kCloseWithinMs);
  }

  static std::string Utf8(TextView t) { return TextToUtf8(t); }

  VirtualDisplay display_;
  std::unique_ptr<ProgramUnderTest> program_;
};

TEST_F(PanelOnLabHost, FullScanListsOnlyThePortTheStandardScanMissed) {
  ProgramUnderTest& program = *program_;
  const std::string added = Utf8(PortsSummary(u"12345"));
  program.Click(kFullX, kFullY);
  const std::string done = WaitForTasks(program, "fullscan=2");
  ASSERT_FALSE(done.empty()) << program.Output();
  EXPECT_NE(done.find("| added=" + added), std::string::npos) << done;
  EXPECT_EQ(done.substr(done.find("| added=") + 8), added) << "only 12345 is new";

  // On screen: one line in the colour of the added ports, as wide as that one port's text
  // (6 units a character at most).
  program.MoveMouse(kPx + 550, kPy + 440);
  const PixelRect below{kPx + 210, kPy + 200, 620, 300};
  const Rgb addedColour{255, 215, 105};
  auto shot = program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) {
    return w.Bounds(below, addedColour, 40).has_value();
  });
  ASSERT_TRUE(shot.has_value());
  SaveShot(program, "screenshot_panel_full_scan.ppm");
  const auto line = shot->Bounds(below, addedColour, 40);
  ASSERT_TRUE(line.has_value()) << "no added ports on screen";
  EXPECT_LE(line->h, 14) << "one line";
  EXPECT_LE(line->w, static_cast<int>(added.size()) * 6);
  EXPECT_GE(line->w, static_cast<int>(added.size()) * 6 - 20);

  // And in the device log.
  program.Click(kLogX, kLogY);
  std::vector<std::string> log;
  EXPECT_TRUE(WaitUntil([&] { return !(log = DeviceLogLines(program.folder())).empty(); }))
      << "no device log in " << program.folder() << "/LOG";
  EXPECT_EQ(LogLine(log, "Porte TCP aperte: "), "Porte TCP aperte: " + Utf8(PortsSummary(u"22, 80, 445")));
  EXPECT_EQ(LogLine(log, "Porte aggiunte dalla scansione completa: "),
            "Porte aggiunte dalla scansione completa: " + added);
}

TEST_F(PanelOnLabHost, AnIconCellOverAPanelButtonSavesTheIconAndStartsNoTask) {
  ProgramUnderTest& program = *program_;
  // The chooser's geometry from the icons the program embeds, as it computes it.
  LoadCodeIcons();
  const int n = LoadedTypeIconCount();
  const int rows = n == 0 ? 1 : (n + 11) / 12;
  const int y0 = (710 - (rows * 70 + 91)) / 2;
  const std::string before = TasksLine(program);
  const int connections = ConnectionCount();

  const struct {
    const char* under;
    int x, y;
  } buttons[] = {{"stimulation", 390, kStimY}, {"full scan", 390, kFullY}, {"ping", 420, kPingY}};
  for (const auto& b : buttons) {
    const int k = (b.y - y0 - 38) / 70 * 12 + (b.x - 351 - 12) / 52;
    ASSERT_GE(b.y, y0 + 38) << b.under;
    ASSERT_LT(k, n) << b.under << ": no icon cell over the button";
    const int code = NthLoadedTypeIcon(k);

    program.Click(kIconX, kIconY);
    const PixelRect chooserTitle{351 + 200, y0 + 2, 200, 4};
    auto chooserShown = [&](const WindowImage& w) { return AreaIs(w, chooserTitle, {0, 140, 180}); };
    auto shot = program.WaitForPixels(kPatienceMs, chooserShown);
    ASSERT_TRUE(shot && chooserShown(*shot)) << b.under << ": no chooser";
    if (std::string(b.under) == "stimulation") SaveShot(program, "screenshot_icon_chooser.ppm");
    program.Click(b.x, b.y);
    shot = program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) { return !chooserShown(w); });
    ASSERT_TRUE(shot && !chooserShown(*shot)) << b.under << ": the chooser stays open";

    std::ifstream file(program.folder() + "/icon_override.dat");
    std::stringstream content;
    content << file.rdbuf();
    std::string saved = content.str();
    for (char& c : saved) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string key = kMac;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(saved.find(key + "|" + std::to_string(code)), std::string::npos)
        << b.under << ": icon " << code << " not saved in:\n" << content.str();
  }
  // Nothing reached the host and no task began: the panel's task texts are as they were.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_EQ(ConnectionCount(), connections) << "a connection reached " << kHost;
  EXPECT_EQ(TasksLine(program), before);
}

TEST_F(PanelOnLabHost, StimulationPingAndLogButtonsGiveTheirResults) {
  ProgramUnderTest& program = *program_;
  const int connections = ConnectionCount();
  program.Click(kStimX, kStimY);
  EXPECT_FALSE(WaitForTasks(program, "stim=Completata - risposte ricevute").empty())
      << program.Output();
  EXPECT_GT(ConnectionCount(), connections) << "the stimulation connects to the open ports";
  SaveShot(program, "screenshot_panel_stimulated.ppm");

  program.Click(kPingX, kPingY);
  const std::string ping = WaitForTasks(program, "ping=Risposta in ");
  ASSERT_FALSE(ping.empty()) << program.Output();
  EXPECT_NE(ping.find("ms | fullscan="), std::string::npos) << ping;

  program.Click(kLogX, kLogY);
  std::vector<std::string> log;
  ASSERT_TRUE(WaitUntil([&] { return !(log = DeviceLogLines(program.folder())).empty(); }))
      << "no device log in " << program.folder() << "/LOG";
  EXPECT_EQ(log.front(), "LOG SINGOLO DISPOSITIVO");
  EXPECT_EQ(LogLine(log, "Indirizzo IP: "), std::string("Indirizzo IP: ") + kHost);
  EXPECT_EQ(LogLine(log, "Indirizzo MAC: "), std::string("Indirizzo MAC: ") + kMac);
  EXPECT_EQ(LogLine(log, "Porte TCP aperte: "), "Porte TCP aperte: " + Utf8(PortsSummary(u"22, 80, 445")));
  EXPECT_EQ(LogLine(log, "Porte aggiunte"), "(no line \"Porte aggiunte\")") << "no full scan ran";
}

}  // namespace
}  // namespace tarvolis::test
