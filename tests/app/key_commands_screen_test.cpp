// Keys "4" and "T" in the real program while it scans its isolated namespace's own loopback
// (nothing it sends can leave the namespace): the 4K notice and flag file, and the test device
// revealing itself in three phases.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/key_commands.h"
#include "platform/files.h"
#include "tests/screen/progress_scanning_program.h"
#include "tests/support/screen_harness.h"
#include "tests/support/time_limits.h"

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

struct KeyFourCase {
  const char* what;
  bool flagBefore;    // the program starts with the 4K flag (a 2700 x 1420 window)
  int minW, maxW;     // width of the title in units: 3 characters more for DISATTIVATA
  const char* after;  // the flag file afterwards
};
void PrintTo(const KeyFourCase& c, std::ostream* out) { *out << c.what; }

class KeyFour : public testing::TestWithParam<KeyFourCase> {};

TEST_P(KeyFour, FlipsTheFlagShowsTheNoticeAndEnds) {
  const KeyFourCase& c = GetParam();
  const int s = c.flagBefore ? 2 : 1;
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramOptions options;
  if (c.flagBefore) options.files.push_back({"CACHE/display4k.flag", "4K\r\n"});
  ProgramUnderTest program(display, options);
  StartScanningOnLoopback(program, s);
  if (HasFatalFailure()) return;
  const auto pressed = std::chrono::steady_clock::now();
  program.PressKey(0x34);  // XK_4
  // The title in yellow, centred on the 1350-unit screen at y 310.
  const PixelRect titleBand{0, 300 * s, 1350 * s, 30 * s};
  const Rgb yellow{255, 220, 40};
  const std::optional<WindowImage> shot =
      program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) { return w.Bounds(titleBand, yellow, 30).has_value(); });
  ASSERT_TRUE(shot.has_value());
  const std::optional<PixelRect> title = shot->Bounds(titleBand, yellow, 30);
  ASSERT_TRUE(title.has_value()) << program.Output();
  EXPECT_GE(title->y, 310 * s);
  EXPECT_LE(title->y + title->h, 326 * s);
  EXPECT_NEAR(title->x + title->w / 2.0, 675 * s, 4 * s);
  EXPECT_GE(title->w, c.minW * s) << "ATTIVATA or DISATTIVATA";
  EXPECT_LE(title->w, c.maxW * s) << "ATTIVATA or DISATTIVATA";
  EXPECT_GT(shot->Count({0, 0, 1350 * s, 300 * s}, {20, 20, 20}, 1), 1350 * 290 * s * s) << "the dark notice screen";
  // The notice lasts four seconds from the key on (counted in whole milliseconds), then the
  // program ends.
  const std::optional<int> code = program.WaitForExit(EndsWithinMs(kDisplayModeNoticeMs + kExitPathLimitMs));
  const int64_t ended = MsSince(pressed);
  ASSERT_TRUE(code.has_value()) << "still running " << ended << " ms after key 4";
  EXPECT_EQ(*code, 0) << program.Output();
  EXPECT_GE(ended, kDisplayModeNoticeMs - 1) << "ended before the notice's four seconds";
  EXPECT_EQ(ReadFileBytes(program.folder() + "/CACHE/display4k.flag").value_or("(none)"), c.after);
}

INSTANTIATE_TEST_SUITE_P(Flag, KeyFour,
                         testing::Values(KeyFourCase{"on", false, 115, 130, "4K\r\n"},
                                         KeyFourCase{"off", true, 133, 150, "(none)"}),
                         [](const testing::TestParamInfo<KeyFourCase>& info) { return std::string(info.param.what); });

TEST_F(ScanningProgram, KeyTAddsATestDeviceInThreePhases) {
  ProgramUnderTest& program = *program_;
  program.PressKey(0x74);  // XK_t
  // A phase is due 3 s after the last; it comes later while the cycle end or the waits between
  // cycles hold the main thread. The gap is measured from the last look at the output that did
  // not show FASE 1 yet to the first that shows FASE 2: never shorter than the program's own gap,
  // however late this test looks.
  const std::string phase1 = "[DUMMY] FASE 1 - MAC/vendor: 00:AA:BB:CC:DD:FD / Amazon tehcmnloogicies Inc.";
  auto beforePhase1 = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto looked = std::chrono::steady_clock::now();
        if (program.Output().find(phase1) != std::string::npos) return true;
        beforePhase1 = looked;
        return false;
      },
      kPatienceMs, 20))
      << program.Output();
  EXPECT_TRUE(WaitForOutput(program, "[DUMMY] FASE 2 - HOST ricevuto: MODEMTIM AP C", kCyclesEndWithinMs)) << program.Output();
  EXPECT_GE(MsSince(beforePhase1), TestPhaseIntervalMs - 1) << "phases are 3 s apart";
  EXPECT_TRUE(WaitForOutput(program, "[DUMMY] FASE 3 - HTTP Server ricevuto: AGHP", kCyclesEndWithinMs)) << program.Output();
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCyclesEndWithinMs), 0);
}

}  // namespace
}  // namespace tarvolis::test
