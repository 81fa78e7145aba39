// The alert-recipient dialog of the real program: opened by ALERT EMAIL over a small device
// table, typed into through the window, kept open by INVIO on an invalid address, closed by ESC
// and opened again from the stored (empty) recipient, then filled with the longest address.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/screen_harness.h"

namespace tarvolis::test {
namespace {

constexpr unsigned long kKeyW = 0x77;       // XK_w
constexpr unsigned long kKeyReturn = 0xff0d;
constexpr unsigned long kKeyEscape = 0xff1b;

constexpr Rgb kTitleBar{0, 145, 185};
constexpr Rgb kField{245, 245, 245};
constexpr Rgb kPanel{26, 32, 40};
const PixelRect kTitleStrip{1000, 20, 160, 28};  // right of the title text
const PixelRect kFieldStrip{700, 63, 440, 34};   // right of any text typed here
const PixelRect kTextArea{213, 65, 200, 30};     // where the first characters go

bool AreaIs(const WindowImage& w, const PixelRect& area, Rgb colour) {
  return w.Count(area, colour, 3) >= area.w * area.h * 9 / 10;
}
bool DialogShown(const WindowImage& w) { return AreaIs(w, kTitleStrip, kTitleBar) && AreaIs(w, kFieldStrip, kField); }
// Dark text pixels in the field (the caret adds at most 2 x 26).
int DarkInField(const WindowImage& w) {
  return w.CountWhere(kTextArea, [](Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90; });
}

TEST(RecipientDialog, TypingEscapeAndReopeningThroughTheWindow) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramOptions options;
  options.files.push_back({"dialog_fixture.txt", "filler=3\n"});
  options.env.emplace_back("TARVOLIS_TEST_FIXTURE", "dialog_fixture.txt");
  ProgramUnderTest program(display, options);
  ASSERT_TRUE(program.started()) << program.error();
  ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << "no window; output:\n" << program.Output();
  program.MoveMouse(1000, 300);
  std::optional<WindowImage> shot = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) {
    return AreaIs(w, {462, 677, 14, 26}, {32, 32, 32});  // ALERT EMAIL at rest
  });
  ASSERT_TRUE(shot.has_value());
  ASSERT_FALSE(DialogShown(*shot));

  program.Click(500, 690);
  shot = program.WaitForPixels(kPatienceMs, DialogShown);
  ASSERT_TRUE(shot.has_value());
  ASSERT_TRUE(DialogShown(*shot)) << "ALERT EMAIL opens the dialog";
  EXPECT_LE(DarkInField(*shot), 52) << "no recipient stored yet";

  for (int i = 0; i < 5; ++i) program.PressKey(kKeyW);
  shot = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) { return DarkInField(w) > 120; });
  ASSERT_TRUE(shot.has_value());
  EXPECT_GT(DarkInField(*shot), 120) << "the typed letters show in the field";

  // INVIO on an address without "@": the dialog stays.
  program.PressKey(kKeyReturn);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  shot = program.Grab();
  ASSERT_TRUE(shot.has_value());
  EXPECT_TRUE(DialogShown(*shot)) << "an invalid address keeps the dialog open";
  EXPECT_GT(DarkInField(*shot), 120) << "with its text";

  program.PressKey(kKeyEscape);
  shot = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) { return !DialogShown(w); });
  ASSERT_TRUE(shot.has_value());
  EXPECT_FALSE(DialogShown(*shot)) << "ESC closes the dialog";

  program.Click(500, 690);
  shot = program.WaitForPixels(kPatienceMs, DialogShown);
  ASSERT_TRUE(shot.has_value());
  ASSERT_TRUE(DialogShown(*shot));
  EXPECT_LE(DarkInField(*shot), 52) << "reopened from the stored recipient, not the cancelled text";
  if (HasFailure()) shot->SavePpm("recipient_dialog_failure.ppm");

  // The longest address (100 characters, the 101st refused) stays inside the field: its right
  // margin is still the field's colour and the panel beside it is untouched.
  for (int i = 0; i < 101; ++i) program.PressKey(kKeyW);
  const PixelRect fieldMargin{1139, 63, 5, 34};
  const PixelRect panelBeside{1147, 63, 16, 34};
  shot = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) { return DarkInField(w) > 400; });
  ASSERT_TRUE(shot.has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  shot = program.Grab();
  ASSERT_TRUE(shot.has_value());
  EXPECT_TRUE(AreaIs(*shot, fieldMargin, kField)) << "the text ends inside the field";
  EXPECT_TRUE(AreaIs(*shot, panelBeside, kPanel)) << "nothing drawn past the field";
  if (HasFailure()) shot->SavePpm("recipient_dialog_long_failure.ppm");

  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
}

}  // namespace
}  // namespace tarvolis::test
