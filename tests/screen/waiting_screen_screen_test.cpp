// The program without any network (a namespace with only loopback, so the local address is
// 127.0.0.1) shows the network waiting screen; once an address appears the scan cycles run, and
// the close request and key "4" end the program cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "tests/screen/progress_scanning_program.h"
#include "tests/support/screen_harness.h"
#include "tests/support/time_limits.h"

namespace tarvolis::test {
namespace {

constexpr Rgb kBackground{0, 0, 0};
constexpr Rgb kNoNetworkRed{220, 60, 60};
constexpr Rgb kWaitingGrey{180, 180, 180};

// Where the two lines are drawn (1350 x 710 window, logical = physical), with room for the
// glyphs of a 12 px font: "NESSUNA RETE ATTIVA RILEVATA" from (555, 335), "In attesa di una
// connessione Wi-Fi o Ethernet..." from (510, 360).
constexpr PixelRect kTitleBox{550, 330, 250, 24};
constexpr PixelRect kWaitingBox{505, 355, 400, 24};

// The face's thin stems reach the full text colour on few pixels: colours are matched within
// this tolerance.
constexpr int kInk = 40;

bool ShowsWaitingScreen(const WindowImage& w) {
  return w.Count(kTitleBox, kNoNetworkRed, kInk) > 40 && w.Count(kWaitingBox, kWaitingGrey, kInk) > 20;
}

// The text's pixels start at its drawing position (plus the few pixels of the glyphs' own
// left bearing and of the space above the capitals).
void ExpectTextAt(const WindowImage& w, const PixelRect& box, Rgb colour, int x, int y) {
  const std::optional<PixelRect> bounds = w.Bounds(box, colour, kInk);
  ASSERT_TRUE(bounds.has_value());
  EXPECT_GE(bounds->x, x);
  EXPECT_LE(bounds->x, x + 3);
  EXPECT_GE(bounds->y, y);
  EXPECT_LE(bounds->y, y + 6);
}

TEST(WaitingScreen, NoNetworkShowsTheWaitingTextsAndCloseEndsTheProgram) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramOptions options;
  // The support address of the installation, from the settings file beside the program.
  options.files.push_back({"installation.conf", "SupportAddress = aiuto@example.org\n", 0600});
  ProgramUnderTest program(display, options);
  ASSERT_TRUE(program.started()) << program.error();
  ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << "no window; program output:\n" << program.Output();
  EXPECT_EQ(program.WindowTitle(),
            "Tarvolis - Build 678                     ---INVIARE UNO SCREENSHOT E IL LOG GENERATO "
            "A:   aiuto@example.org    per aiutarmi nello sviluppo, grazie!!!");

  const std::optional<WindowImage> shot = program.WaitForPixels(kPatienceMs, ShowsWaitingScreen);
  ASSERT_TRUE(shot.has_value()) << "no window image; output:\n" << program.Output();
  if (!ShowsWaitingScreen(*shot)) shot->SavePpm("waiting_screen_failure.ppm");
  EXPECT_EQ(shot->width(), 1350);
  EXPECT_EQ(shot->height(), 710);
  ExpectTextAt(*shot, kTitleBox, kNoNetworkRed, 555, 335);
  ExpectTextAt(*shot, kWaitingBox, kWaitingGrey, 510, 360);
  // Each line in its own colour, nothing but background anywhere else.
  EXPECT_EQ(shot->Count(kTitleBox, kWaitingGrey, kInk), 0);
  EXPECT_EQ(shot->Count(kWaitingBox, kNoNetworkRed, kInk), 0);
  EXPECT_EQ(shot->CountOtherThan(kBackground, {kTitleBox, kWaitingBox}), 0);

  // The waiting screen reads the close request within its pause's short steps, then the program
  // takes its way out.
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(program.RequestClose());
  const std::optional<int> code = program.WaitForExit(kCloseWithinMs);
  ASSERT_TRUE(code.has_value()) << "still running " << MsSince(asked) << " ms after the close request";
  EXPECT_EQ(*code, 0) << program.Output();
}

// The top-right banner of the wake and mDNS waits: a yellow box with a blue (wake) or green
// (mDNS) stripe, drawn with alpha over whatever the frame holds, so only the hues are checked.
constexpr PixelRect kPhaseBanner{981, 14, 355, 46};
constexpr PixelRect kPhaseStripe{976, 14, 5, 46};

bool ShowsPhaseBanner(const WindowImage& w) {
  const int yellow = w.CountWhere(kPhaseBanner, [](Rgb p) {
    return p.r > 150 && p.g > 120 && p.b < 60 && p.r >= p.g;
  });
  const int stripe = w.CountWhere(kPhaseStripe, [](Rgb p) { return p.b > 150 && p.r < 130; });
  return yellow > kPhaseBanner.w * kPhaseBanner.h / 2 && stripe > kPhaseStripe.w * 40;
}

// The program starts without a network; once the waiting screen shows, the namespace's own
// loopback gets a private address and a default route: the program finds a network, while
// nothing it sends can leave the namespace.
class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ok()) << "Xvfb did not start";
    program_ = std::make_unique<ProgramUnderTest>(display_, ProgramOptions{});
    ProgramUnderTest& program = *program_;
    ASSERT_TRUE(program.started()) << program.error();
    ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << program.Output();
    ASSERT_TRUE(program.WaitForPixels(kPatienceMs, ShowsWaitingScreen).has_value());
    const std::optional<WindowImage> waiting = program.Grab();
    ASSERT_TRUE(waiting && ShowsWaitingScreen(*waiting));
    EXPECT_FALSE(ShowsPhaseBanner(*waiting));
    ASSERT_TRUE(program.RunInProgramNamespace({"ip", "addr", "add", "192.168.77.10/24", "dev", "lo"}));
    ASSERT_TRUE(program.RunInProgramNamespace(
        {"ip", "route", "add", "default", "dev", "lo", "src", "192.168.77.10"}));
  }

  // Cycle 1 (neighbours, discovery, the workers, the cycle end) runs without a wake phase;
  // cycle 2 begins with the wake and mDNS waits and their banner.
  void WaitForCycleTwoBanner() {
    const std::optional<WindowImage> shot = program_->WaitForPixels(2 * kPatienceMs, ShowsPhaseBanner);
    ASSERT_TRUE(shot.has_value());
    if (!ShowsPhaseBanner(*shot)) shot->SavePpm("phase_banner_failure.ppm");
    ASSERT_TRUE(ShowsPhaseBanner(*shot)) << program_->Output();
    EXPECT_TRUE(program_->Running());
  }

  void ExpectCleanExit(const char* what) {
    const auto asked = std::chrono::steady_clock::now();
    const std::optional<int> code = program_->WaitForExit(kCyclesEndWithinMs);
    ASSERT_TRUE(code.has_value()) << what << " did not end the program in " << MsSince(asked) << " ms";
    EXPECT_EQ(*code, 0) << program_->Output();
  }

  VirtualDisplay display_;
  std::unique_ptr<ProgramUnderTest> program_;
};

TEST_F(MainLoop, AnAddressAppearingRunsTheCyclesAndAFrameTakesTheCloseRequest) {
  WaitForCycleTwoBanner();
  if (HasFatalFailure()) return;
  // The waits of cycle 2 read no window event; the close request is taken by the next frame.
  ASSERT_TRUE(program_->RequestClose());
  ExpectCleanExit("the close request");
}

TEST_F(MainLoop, KeyFourDuringTheCyclesEndsTheProgram) {
  WaitForCycleTwoBanner();
  if (HasFatalFailure()) return;
  program_->PressKey(0x34);  // XK_4
  ExpectCleanExit("key 4");
}

}  // namespace
}  // namespace tarvolis::test
