// The analysis panel of the real program on a fixed device table: a card click opens it at its
// place over the dimmed grid, Escape and "CHIUDI" close it. The fixture devices have loopback
// addresses only, and the full-scan button is never clicked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/screen_harness.h"

namespace tarvolis::test {
namespace {

constexpr unsigned long kEscapeKeysym = 0xff1b;

const char kFixture[] =
    "device\nip=127.0.0.20\nmac=AC:DE:48:00:00:01\nhost=dev0\nvendor=Acme\nstate=1\nanswered=1\n"
    "trusted=1\n"
    "device\nip=127.0.0.21\nmac=AC:DE:48:00:00:02\nhost=dev1\nvendor=Acme\nstate=1\nanswered=1\n"
    "trusted=0\n";

// Normal layout, window scale 1: the panel's corner is at (250, 70).
constexpr int kPx = 250;
constexpr int kPy = 70;
const PixelRect kTitleBar{kPx + 200, kPy + 1, 360, 3};       // above the title and buttons
const PixelRect kBody{kPx + 420, kPy + 466, 260, 24};        // between the bottom buttons
const PixelRect kTrust{kPx + 19, kPy + 463, 5, 28};          // left of its caption
const PixelRect kClose{kPx + 704, kPy + 464, 30, 5};         // above its caption
const PixelRect kOutside{1110, 600, 150, 40};                // an empty grid slot right of it

bool AreaIs(const WindowImage& w, const PixelRect& area, Rgb colour) {
  return w.Count(area, colour, 3) >= area.w * area.h * 9 / 10;
}

bool PanelShown(const WindowImage& w) {
  return AreaIs(w, kTitleBar, {0, 140, 180}) && AreaIs(w, kBody, {30, 34, 42});
}

TEST(AnalysisPanel, OpensAtItsPlaceAndClosesByEscapeAndByClose) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramOptions options;
  options.files.push_back({"panel_fixture.txt", kFixture});
  options.env.emplace_back("TARVOLIS_TEST_FIXTURE", "panel_fixture.txt");
  ProgramUnderTest program(display, options);
  ASSERT_TRUE(program.started()) << program.error();
  ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << program.Output();
  ASSERT_TRUE(WaitForOutput(program, "[FIXTURE] PANEL open=0", kPatienceMs)) << program.Output();
  program.MoveMouse(5, 705);

  const auto before = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) {
    return w.Count(kOutside, {14, 14, 14}, 2) > 0;
  });
  ASSERT_TRUE(before.has_value());
  ASSERT_FALSE(PanelShown(*before));
  const Rgb emptySlot = before->At(kOutside.x + 5, kOutside.y + 5);

  // Slot 0 (trusted): its card at (2, 0).
  program.Click(2 + 150, 30);
  ASSERT_TRUE(WaitForOutput(program, "open=1 ip=127.0.0.20", kPatienceMs)) << program.Output();
  program.MoveMouse(kPx + 550, kPy + 300);  // over nothing of the panel
  auto open = program.WaitForPixels(kPatienceMs, PanelShown);
  ASSERT_TRUE(open && PanelShown(*open)) << program.Output();
  EXPECT_TRUE(AreaIs(*open, kTrust, {45, 135, 65})) << "trusted device";
  EXPECT_TRUE(AreaIs(*open, kClose, {70, 75, 85}));
  // The grid around the panel is dimmed: 0.55 of (10, 10, 10) over it.
  const Rgb dimmed{static_cast<int>(emptySlot.r * 0.45 + 5.5), static_cast<int>(emptySlot.g * 0.45 + 5.5),
                   static_cast<int>(emptySlot.b * 0.45 + 5.5)};
  EXPECT_TRUE(AreaIs(*open, kOutside, dimmed));

  program.PressKey(kEscapeKeysym);
  auto closed = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) { return !PanelShown(w); });
  ASSERT_TRUE(closed && !PanelShown(*closed));

  // Slot 1 (untrusted), closed by its button; the pointer on it turns it red.
  program.Click(2 + 150, 67 + 30);
  ASSERT_TRUE(WaitForOutput(program, "open=1 ip=127.0.0.21", kPatienceMs)) << program.Output();
  open = program.WaitForPixels(kPatienceMs, PanelShown);
  ASSERT_TRUE(open && PanelShown(*open));
  program.MoveMouse(kPx + 720, kPy + 480);
  auto untrusted = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) {
    return AreaIs(w, kClose, {210, 50, 50});
  });
  ASSERT_TRUE(untrusted);
  EXPECT_TRUE(AreaIs(*untrusted, kTrust, {145, 50, 50})) << "untrusted device";
  EXPECT_TRUE(AreaIs(*untrusted, kClose, {210, 50, 50})) << "hovered close button";
  program.Click(kPx + 720, kPy + 480);
  closed = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) { return !PanelShown(w); });
  ASSERT_TRUE(closed && !PanelShown(*closed));

  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
}

// Screenshots that people look at are kept in the build folder.
void SaveShot(const WindowImage& w, const char* name) {
  w.SavePpm(std::string(TARVOLIS_BINARY_DIR) + "/" + name);
}

// The matrix's cell k at the panel's (800, 40): a 4 x 4 square every 5 units, 9 a row; its
// middle pixel.
Rgb MatrixCell(const WindowImage& w, int k) {
  return w.At(kPx + 800 + (k % 9) * 5 + 1, kPy + 40 + (k / 9) * 5 + 1);
}

// The port matrix is drawn from the panel's standard-port line, the pop-up scan's summary of the
// stored ports (the fixture's address is not on any network of this namespace, so the port 80
// and 22 probes fail at once).
TEST(AnalysisPanel, PortMatrixLightsExactlyTheOpenPorts) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramOptions options;
  options.files.push_back(
      {"panel_fixture.txt",
       "local_ip=192.168.100.10\ndevice\nip=192.168.100.254\nmac=AC:DE:48:00:00:05\nhost=nas-di-casa.lan | NAS-DI-CASA\n"
       "vendor=Acme Network Attached Storage Manufacturing Company\nstate=1\nanswered=1\n"
       "trusted=1\nports=22, 80, 445\nfirst_seen=13:45:10\ndescription=NAS di rete\n"
       "probe=SSH: SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3 | Samba 4.17\n"});
  options.env.emplace_back("TARVOLIS_TEST_FIXTURE", "panel_fixture.txt");
  ProgramUnderTest program(display, options);
  ASSERT_TRUE(program.started()) << program.error();
  ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << program.Output();
  ASSERT_TRUE(WaitForOutput(program, "[FIXTURE] PANEL open=0", kPatienceMs)) << program.Output();

  // The hovered card, for people to look at.
  program.MoveMouse(2 + 150, 30);
  if (auto hovered = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) {
        return w.Count({2 + 336, 2, 90, 60}, {130, 130, 130}, 3) > 1000;
      })) {
    SaveShot(*hovered, "screenshot_hovered_card.ppm");
  }

  program.Click(2 + 150, 30);
  ASSERT_TRUE(WaitForOutput(program, "ports=22 (SSH (Linux Remote)), 80 (HTTP), 445 (SMB)", kPatienceMs))
      << program.Output();
  program.MoveMouse(kPx + 550, kPy + 300);
  const auto shot = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) {
    return PanelShown(w) && w.Count({kPx + 800, kPy + 40, 44, 49}, {45, 220, 85}, 3) > 0;
  });
  ASSERT_TRUE(shot && PanelShown(*shot)) << program.Output();
  SaveShot(*shot, "screenshot_panel.ppm");
  const Rgb grey{145, 145, 145};
  const Rgb green{45, 220, 85};
  for (int k = 0; k < 90; ++k) {
    const Rgb want = k == 1 || k == 4 ? grey : k == 10 ? green : Rgb{0, 0, 0};
    const Rgb got = MatrixCell(*shot, k);
    EXPECT_TRUE(std::abs(got.r - want.r) <= 3 && std::abs(got.g - want.g) <= 3 &&
                std::abs(got.b - want.b) <= 3)
        << "cell " << k << ": " << got.r << "," << got.g << "," << got.b;
  }

  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
}

}  // namespace
}  // namespace tarvolis::test
