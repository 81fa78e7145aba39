// The progress box of a real scan cycle: the program's isolated namespace gets a private address
// on its own loopback (nothing it sends can leave the namespace), the cycle runs, the box shows
// the cyan bar, and a click on PAUSA turns the bar orange.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/screen/progress_scanning_program.h"
#include "tests/support/screen_harness.h"

namespace tarvolis::test {
namespace {

constexpr PixelRect kBar{1000, 670, 300, 25};
constexpr Rgb kCyan{0, 180, 220};
constexpr Rgb kOrange{200, 140, 0};
constexpr Rgb kTrack{70, 70, 70};

// The box is there: its header strip (partly covered by the worker line) and the bar's track.
bool ShowsBox(const WindowImage& w) { return ShowsProgressHeader(w) && w.Count(kBar, kTrack, 3) > 0; }

// Columns of the bar filled with the colour (counted on the bar's top row, above the text).
int FilledColumns(const WindowImage& w, Rgb colour) { return w.Count({kBar.x, kBar.y + 1, kBar.w, 1}, colour, 3); }

TEST(ProgressBox, ShownDuringTheCycleAndOrangeWhilePaused) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramUnderTest program(display, ProgramOptions{});
  StartScanningOnLoopback(program);
  if (HasFatalFailure()) return;
  program.MoveMouse(700, 100);

  std::optional<WindowImage> shot = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) {
    return ShowsBox(w) && FilledColumns(w, kCyan) >= 3;
  });
  ASSERT_TRUE(shot.has_value());
  if (!ShowsBox(*shot) || FilledColumns(*shot, kCyan) < 3) shot->SavePpm("progress_box_failure.ppm");
  ASSERT_TRUE(ShowsBox(*shot)) << program.Output();
  ASSERT_GE(FilledColumns(*shot, kCyan), 3) << "the bar fills as addresses are done";
  shot->SavePpm(std::string(TARVOLIS_BINARY_DIR) + "/screenshot_progress_box.ppm");  // to look at

  // PAUSA; the pointer stays on the button, so the frame that reads the click finds it there.
  program.Click(400, 690);
  shot = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) {
    return FilledColumns(w, kOrange) >= 3 && FilledColumns(w, kCyan) == 0;
  });
  ASSERT_TRUE(shot.has_value());
  if (FilledColumns(*shot, kOrange) < 3) shot->SavePpm("progress_paused_failure.ppm");
  EXPECT_GE(FilledColumns(*shot, kOrange), 3) << "orange while paused";
  EXPECT_EQ(FilledColumns(*shot, kCyan), 0);
  EXPECT_TRUE(ShowsBox(*shot));
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCyclesEndWithinMs), 0);
}

}  // namespace
}  // namespace tarvolis::test
