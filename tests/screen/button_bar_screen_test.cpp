// The bottom button bar of the real program on a small fixed device table: the buttons at their
// places and colours, the PAUSA / RIPRENDI toggle by a click, and SCREENSHOT writing a PNG of the
// window into LOG with the confirming banner, in the normal and the 4K window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/png_codec.h"
#include "tests/support/screen_harness.h"

namespace tarvolis::test {
namespace {

// The window of a case: 4K scale 1 or 2, normal or large layout, and where things are in it.
struct Window {
  int scale = 1;
  bool large = false;
  int width() const { return large ? 1900 : 1350; }  // logical units
  int height() const { return large ? 975 : 710; }
  int barTop() const { return large ? 940 : 675; }
  int bannerY() const { return large ? 913 : 648; }
  // A rectangle in logical units, as window pixels.
  PixelRect Px(int x, int y, int w, int h) const { return {x * scale, y * scale, w * scale, h * scale}; }
};
constexpr Window kNormal{};
void PrintTo(const Window& w, std::ostream* out) { *out << (w.large ? "large" : "normal") << " x" << w.scale; }

// Three answered, trusted cards in column 0; the pointer rests over an empty slot.
ProgramOptions BarFixture(const Window& win) {
  ProgramOptions options;
  std::string fixture = "filler=3\n";
  if (win.scale == 2) fixture += "display4k=1\n";
  if (win.large) fixture += "large_layout=1\n";
  options.files.push_back({"bar_fixture.txt", fixture});
  options.env.emplace_back("TARVOLIS_TEST_FIXTURE", "bar_fixture.txt");
  return options;
}

bool AreaIs(const WindowImage& w, const PixelRect& area, Rgb colour, int tolerance = 3) {
  return w.Count(area, colour, tolerance) >= area.w * area.h * 9 / 10;
}

// Strips of each button that no caption covers, and the colour each shows at rest over the
// black background (the rectangle's colour at alpha 0.5, the ON/OFF box opaque).
struct BarArea {
  const char* what;
  int x, w;
  Rgb rest;
};
const BarArea kBar[] = {
    {"SALVA LOG in cycle 1", 42, 8, {17, 17, 17}},
    {"SCREENSHOT", 147, 4, {25, 25, 25}},
    {"ESCI", 252, 26, {25, 25, 25}},
    {"PAUSA", 357, 11, {25, 25, 25}},
    {"ALERT EMAIL at alpha 0.65", 462, 14, {32, 32, 32}},
    {"OFF box", 594, 8, {155, 55, 55}},
    {"gap between buttons", 132, 12, {0, 0, 0}},
};

PixelRect Strip(const BarArea& a, const Window& win) { return win.Px(a.x, win.barTop() + 2, a.w, 26); }

bool BarAtRest(const WindowImage& w, const Window& win) {
  for (const BarArea& a : kBar)
    if (!AreaIs(w, Strip(a, win), a.rest)) return false;
  return true;
}

// Starts the program and waits for the bar at rest, the pointer over an empty slot.
void StartAtRest(ProgramUnderTest& program, const Window& win) {
  ASSERT_TRUE(program.started()) << program.error();
  ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << "no window; output:\n" << program.Output();
  program.MoveMouse(1000 * win.scale, 300 * win.scale);
  const std::optional<WindowImage> shot =
      program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) { return BarAtRest(w, win); });
  ASSERT_TRUE(shot.has_value()) << "no grab";
  if (BarAtRest(*shot, win)) return;
  for (const BarArea& a : kBar) {
    const PixelRect strip = Strip(a, win);
    const Rgb seen = shot->At(strip.x + 1, strip.y + 1);
    ADD_FAILURE() << a.what << ": " << seen.r << "," << seen.g << "," << seen.b;
  }
  shot->SavePpm("button_bar_failure.ppm");
  FAIL() << "the bar is not at its place";
}

Pixmap OnlyPngIn(const std::string& folder, std::string* name) {
  std::vector<std::filesystem::path> files;
  if (std::filesystem::is_directory(folder))
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  if (files.size() != 1) return {};
  *name = files[0].filename().string();
  const std::optional<std::string> bytes = ReadFileBytes(files[0].string());
  if (!bytes) return {};
  return DecodePng({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
}

Rgb PngAt(const Pixmap& png, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * png.width + x) * 4;
  return {png.rgba[i], png.rgba[i + 1], png.rgba[i + 2]};
}

// Pixels of the area (logical units) where the PNG and the window differ by more than 3.
int Differences(const Pixmap& png, const WindowImage& w, const PixelRect& area) {
  int different = 0;
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      const Rgb a = PngAt(png, x, y);
      const Rgb b = w.At(x, y);
      if (std::abs(a.r - b.r) > 3 || std::abs(a.g - b.g) > 3 || std::abs(a.b - b.b) > 3) ++different;
    }
  }
  return different;
}

class ScreenshotButton : public testing::TestWithParam<Window> {};

TEST_P(ScreenshotButton, BarAtItsPlaceAndAPngOfTheWindowInLog) {
  const Window win = GetParam();
  const int s = win.scale;
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramUnderTest program(display, BarFixture(win));
  StartAtRest(program, win);
  if (HasFatalFailure()) return;
  std::optional<WindowImage> shot = program.Grab();
  ASSERT_TRUE(shot.has_value());
  EXPECT_TRUE(AreaIs(*shot, win.Px(40, win.barTop() + 32, 600, 2), {0, 0, 0}, 0)) << "black below the bar";

  // The click: the banner confirms the file, green, centred on the logical width.
  program.Click(190 * s, (win.barTop() + 15) * s);
  constexpr Rgb kGreen{60, 220, 60};
  const PixelRect bannerBand = win.Px(0, win.bannerY() - 8, win.width(), 30);
  shot = program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) { return w.Bounds(bannerBand, kGreen, 2).has_value(); });
  ASSERT_TRUE(shot.has_value());
  const std::optional<PixelRect> banner = shot->Bounds(bannerBand, kGreen, 2);
  ASSERT_TRUE(banner.has_value()) << "no banner; output:\n" << program.Output();
  EXPECT_EQ(banner->y, win.bannerY() * s);
  EXPECT_EQ(banner->h, 20 * s);
  EXPECT_NEAR(banner->x + banner->w / 2.0, win.width() / 2 * s, 2 * s) << "centred on the logical width";
  EXPECT_GT(banner->w, 300 * s) << "the text names the file";
  EXPECT_GT(shot->Count(*banner, {0, 0, 0}, 40), 0) << "black text on the banner";

  std::string name;
  const Pixmap png = OnlyPngIn(program.folder() + "/LOG", &name);
  ASSERT_FALSE(png.empty()) << "one PNG in LOG";
  EXPECT_EQ(name.rfind("LanterixNetwork_678 ", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".png") << name;
  EXPECT_EQ(name.find(':'), std::string::npos) << name;
  EXPECT_EQ(png.width, shot->width()) << "the window's physical size";
  EXPECT_EQ(png.height, shot->height());
  ASSERT_EQ(png.width, win.width() * s);
  ASSERT_EQ(png.height, win.height() * s);

  // The grid and the first button as the window shows them; SCREENSHOT highlighted (cyan at
  // alpha 0.5); the buttons drawn after the grab are not in it.
  EXPECT_LE(Differences(png, *shot, win.Px(0, 0, win.width(), win.bannerY() - 8)), 10 * s * s) << "the grid";
  EXPECT_LE(Differences(png, *shot, Strip(kBar[0], win)), 0) << "SALVA LOG";
  const PixelRect screenshotStrip = Strip(kBar[1], win);
  const Rgb highlighted = PngAt(png, screenshotStrip.x + 1, screenshotStrip.y + 1);
  EXPECT_NEAR(highlighted.r, 0, 3);
  EXPECT_NEAR(highlighted.g, 90, 3);
  EXPECT_NEAR(highlighted.b, 110, 3);
  const PixelRect pauseStrip = Strip(kBar[3], win);
  const Rgb pauseInPng = PngAt(png, pauseStrip.x + 1, pauseStrip.y + 1);
  EXPECT_EQ(pauseInPng, (Rgb{0, 0, 0})) << "PAUSA is drawn after the grab";
  if (HasFailure()) shot->SavePpm("screenshot_button_failure.ppm");
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenshotButton,
                         testing::Values(Window{1, false}, Window{2, false}, Window{1, true}, Window{2, true}),
                         [](const testing::TestParamInfo<Window>& info) {
                           return std::string(info.param.large ? "Large" : "Normal") + (info.param.scale == 2 ? "4k" : "");
                         });

TEST(PauseButton, ClickTurnsItIntoRiprendiAndBack) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramUnderTest program(display, BarFixture(kNormal));
  StartAtRest(program, kNormal);
  if (HasFatalFailure()) return;
  const PixelRect strip = Strip(kBar[3], kNormal);
  const PixelRect riprendiStart{370, kNormal.barTop() + 9, 11, 13};  // left of where "PAUSA" begins
  auto whiteIn = [](const WindowImage& w, const PixelRect& r) { return w.Count(r, {255, 255, 255}, 60); };

  struct Step {
    const char* what;
    Rgb rest;
    bool riprendi;
  };
  const Step steps[] = {{"paused", {90, 50, 0}, true}, {"resumed", {25, 25, 25}, false}};
  for (const Step& step : steps) {
    program.Click(400, 690);
    // Under the pointer the button is cyan whatever its state.
    std::optional<WindowImage> shot = program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) {
      return AreaIs(w, strip, {0, 90, 110}) && (whiteIn(w, riprendiStart) > 0) == step.riprendi;
    });
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(AreaIs(*shot, strip, {0, 90, 110})) << step.what << ": hovered";
    program.MoveMouse(1000, 300);
    shot = program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) { return AreaIs(w, strip, step.rest); });
    ASSERT_TRUE(shot.has_value());
    const Rgb seen = shot->At(strip.x + 1, strip.y + 1);
    EXPECT_TRUE(AreaIs(*shot, strip, step.rest)) << step.what << ": " << seen.r << "," << seen.g << "," << seen.b;
    EXPECT_EQ(whiteIn(*shot, riprendiStart) > 0, step.riprendi) << step.what << ": caption";
    if (HasFailure()) shot->SavePpm("pause_button_failure.ppm");
  }
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
}

TEST(ScreenshotWriteFailure, NoSavedBannerWhenTheFileCannotBeWritten) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramOptions options = BarFixture(kNormal);
  options.files.push_back({"LOG", "a file where the folder would be"});
  ProgramUnderTest program(display, options);
  StartAtRest(program, kNormal);
  if (HasFatalFailure()) return;
  program.Click(190, 690);
  // The button turns cyan under the pointer; give the click a few frames, then look for a banner.
  const PixelRect strip = Strip(kBar[1], kNormal);
  std::optional<WindowImage> shot =
      program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) { return AreaIs(w, strip, {0, 90, 110}); });
  ASSERT_TRUE(shot.has_value() && AreaIs(*shot, strip, {0, 90, 110}));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  shot = program.Grab();
  ASSERT_TRUE(shot.has_value());
  const PixelRect bannerBand{0, 640, 1350, 30};
  EXPECT_FALSE(shot->Bounds(bannerBand, {60, 220, 60}, 2).has_value()) << "no \"saved\" banner";
  EXPECT_EQ(ReadFileBytes(program.folder() + "/LOG").value_or(""), "a file where the folder would be");
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
}

TEST(SaveLogAndExit, RefusedInCycleOneWithARedBannerThenEsciEndsTheProgram) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramUnderTest program(display, BarFixture(kNormal));
  StartAtRest(program, kNormal);
  if (HasFatalFailure()) return;

  program.Click(80, 690);
  constexpr Rgb kRed{220, 60, 60};
  const PixelRect bannerBand{0, 640, 1350, 36};
  const std::optional<WindowImage> shot =
      program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) { return w.Bounds(bannerBand, kRed, 2).has_value(); });
  ASSERT_TRUE(shot.has_value());
  const std::optional<PixelRect> banner = shot->Bounds(bannerBand, kRed, 2);
  ASSERT_TRUE(banner.has_value()) << program.Output();
  EXPECT_EQ(banner->y, 648);
  EXPECT_EQ(banner->h, 20);
  EXPECT_NEAR(banner->x + banner->w / 2.0, 675, 2);
  EXPECT_FALSE(std::filesystem::exists(program.folder() + "/LOG")) << "nothing is written in cycle 1";

  program.Click(300, 690);
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0) << program.Output();
}

}  // namespace
}  // namespace tarvolis::test
