// Keys "4" and "T" in the real program while it scans its isolated namespace's own loopback
// (nothing it sends can leave the namespace): the 4K notice and flag file, and the test device
// revealing itself in three phases.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"
#include "tests/core/progress_scanning_program.h"
#include "tests/support/screen_harness.h"

namespace tarvolis::test {
namespace {

// The program scanning its loopback, at its first scan frame.
class ScanningProgram : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ok()) << "Xvfb did not start";
    program_ = std::make_unique<ProgramUnderTest>(display_, ProgramOptions{});
    StartScanningOnLoopback(*program_);
  }

  VirtualDisplay display_;
  std::unique_ptr<ProgramUnderTest> program_;
};

TEST_F(ScanningProgram, KeyFourWritesTheFlagShowsTheNoticeAndEnds) {
  ProgramUnderTest& program = *program_;
  program.PressKey(0x34);  // XK_4
  // "MODALITA' 4K ATTIVATA" in yellow, centred on the 1350-unit screen at y 310.
  const PixelRect titleBand{0, 300, 1350, 30};
  const Rgb yellow{255, 220, 40};
  const std::optional<WindowImage> shot =
      program.WaitForPixels(5000, [&](const WindowImage& w) { return w.Bounds(titleBand, yellow, 30).has_value(); });
  ASSERT_TRUE(shot.has_value());
  const std::optional<PixelRect> title = shot->Bounds(titleBand, yellow, 30);
  ASSERT_TRUE(title.has_value()) << program.Output();
  EXPECT_GE(title->y, 310);
  EXPECT_LE(title->y + title->h, 326);
  EXPECT_NEAR(title->x + title->w / 2.0, 675, 4);
  EXPECT_GT(shot->Count({0, 0, 1350, 300}, {20, 20, 20}, 1), 1350 * 290) << "the dark notice screen";
  // The notice lasts four seconds, then the program ends.
  EXPECT_FALSE(program.WaitForExit(2500).has_value()) << "ended before the notice's four seconds";
  EXPECT_EQ(program.WaitForExit(10000), 0) << program.Output();
  EXPECT_EQ(ReadFileBytes(program.folder() + "/CACHE/display4k.flag").value_or("(none)"), "4K\r\n");
}

TEST_F(ScanningProgram, KeyTAddsATestDeviceInThreePhases) {
  ProgramUnderTest& program = *program_;
  program.PressKey(0x74);  // XK_t
  // A phase is due 3 s after the last; it comes later while the cycle end or the waits between
  // cycles hold the main thread.
  EXPECT_TRUE(WaitForOutput(program, "[DUMMY] FASE 1 - MAC/vendor: 00:AA:BB:CC:DD:FD / Amazon tehcmnloogicies Inc.", 5000))
      << program.Output();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitForOutput(program, "[DUMMY] FASE 2 - HOST ricevuto: MODEMTIM AP C", 60000)) << program.Output();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << "phases are 3 s apart";
  EXPECT_TRUE(WaitForOutput(program, "[DUMMY] FASE 3 - HTTP Server ricevuto: AGHP", 60000)) << program.Output();
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(30000), 0);
}

}  // namespace
}  // namespace tarvolis::test
