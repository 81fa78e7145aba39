// The renderer, input and screenshot on a real X display. This test binary doubles as the
// program under test: started by the screen harness with TARVOLIS_RENDERER_SCENE set (inside its
// loopback-only namespace), it draws a fixed scene, records the input it receives and ends on
// the close request. The test then checks the scene's pixels at 1:1 and at twice the logical
// size, the grab of the back buffer, the mapping of keys and pointer, and the clean exit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/png_codec.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "tests/support/screen_harness.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

constexpr const char* kSceneVariable = "TARVOLIS_RENDERER_SCENE";
constexpr int kLogicalW = 1350, kLogicalH = 710;
constexpr const char16_t* kText = u"MMMM";
// The scene's pause between frames: the longest it leaves a close request unread.
constexpr int kScenePauseMs = 15;
// The scene ends by itself only should the test never close it.
constexpr int64_t kSceneLifeMs = 10 * test::kPatienceMs;

void DrawScene(Image corner, Font large) {
  ClearScreen();
  SetBlendMode(kBlendAlpha);
  SetAlpha(1);
  SetColour(200, 50, 50);
  DrawRect(100, 100, 50, 40);  // opaque rectangle
  SetColour(255, 255, 255);
  SetAlpha(0.5);
  DrawRect(200, 100, 40, 40);  // half-transparent white over black
  SetBlendMode(kBlendSolid);
  SetColour(0, 255, 0);
  DrawRect(260, 100, 40, 40);  // solid mode ignores the alpha
  SetBlendMode(kBlendAlpha);
  SetAlpha(1);
  SetColour(0, 0, 255);
  DrawImage(corner, 320, 100);  // the corner triangle tinted blue
  SetColour(255, 255, 255);
  SetScale(2, 2);
  DrawImage(corner, 360, 100);  // twice its size
  SetScale(1, 1);
  SetFont(large);
  DrawText(kText, 100, 200);
  SetScale(0.5, 1);
  DrawText(kText, 100, 250);  // squeezed to half its width
  SetScale(1, 1);
  SetColour(255, 255, 0);
  DrawLine(100, 300, 199, 300);
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

// The scene program. Writes metrics.txt, shot.png, still.png and input.txt into its folder.
[[noreturn]] void RunScene(int k) {
  SetWindowTitle(u"Tarvolis renderer scene");
  Font large = LoadFont(FindResource("mono.dll"), 20);
  Image corner = LoadImagePng(FindResource("res\\angolino.png"));
  SetFont(large);
  // Written before the window appears, so the test finds it once the window is there.
  RewriteLines("metrics.txt", {std::to_string(static_cast<int>(TextWidth(kText))),
                               std::to_string(static_cast<int>(TextHeight(kText)))});
  // The double size is reached by resizing a window that has drawn already: its textures and
  // glyphs must survive.
  if (!OpenWindow(kLogicalW, kLogicalH)) _exit(3);
  DrawScene(corner, large);
  Flip();
  if (k != 1 && !OpenWindow(kLogicalW * k, kLogicalH * k)) _exit(3);
  SetLogicalResolution(kLogicalW, kLogicalH);
  if (WindowPixelWidth() != kLogicalW * k || GrabBackBuffer().width != kLogicalW * k) _exit(5);
  DrawScene(corner, large);
  SaveScreenshotPng("shot.png");
  Flip();
  std::vector<std::string> events;
  const int keys[] = {8, 13, 27, 35, 36, 37, 39, 46, 52, 84};
  int frames = 0;
  for (int64_t end = NowMs() + kSceneLifeMs; NowMs() < end;) {
    PollWindowSystem();
    size_t before = events.size();
    for (int key : keys) {
      for (int n = KeyHit(key); n > 0; --n) events.push_back("key " + std::to_string(key));
    }
    while (char16_t c = NextTypedChar()) events.push_back("char " + std::to_string(c));
    for (int n = MouseHit(kMouseLeft); n > 0; --n) {
      events.push_back("click " + std::to_string(static_cast<int>(MouseX())) + " " +
                       std::to_string(static_cast<int>(MouseY())));
    }
    if (events.size() != before) RewriteLines("input.txt", events);
    while (int e = PopWindowEvent()) {
      if (e == kWindowEventClose) _exit(0);
    }
    DrawScene(corner, large);
    // By now the same frame has been skipped many times: nothing went to GL for it.
    if (++frames == 20) SaveScreenshotPng("still.png");
    Flip();
    SleepMs(kScenePauseMs);
  }
  _exit(4);
}

// Runs before main when the binary is started as the scene program.
const bool kIsScene = [] {
  const char* v = std::getenv(kSceneVariable);
  if (v && *v) RunScene(std::string(v) == "4k" ? 2 : 1);
  return false;
}();

using test::PixelRect;
using test::Rgb;
using test::WindowImage;

// A logical rectangle in window pixels.
PixelRect Px(int k, int x, int y, int w, int h) { return {x * k, y * k, w * k, h * k}; }

std::string ReadAll(const std::string& path) {
  auto bytes = ReadFileBytes(path);
  return bytes ? *bytes : std::string();
}

void CheckScene(const WindowImage& w, int k, int textWidth, int textHeight) {
  EXPECT_EQ(w.width(), kLogicalW * k);
  EXPECT_EQ(w.height(), kLogicalH * k);
  // Opaque rectangle: exactly its area, exactly its colour.
  const Rgb red{200, 50, 50};
  auto bounds = w.Bounds(Px(k, 90, 90, 70, 60), red);
  ASSERT_TRUE(bounds.has_value());
  EXPECT_EQ(bounds->x, 100 * k);
  EXPECT_EQ(bounds->y, 100 * k);
  EXPECT_EQ(bounds->w, 50 * k);
  EXPECT_EQ(bounds->h, 40 * k);
  EXPECT_EQ(w.Count(Px(k, 100, 100, 50, 40), red), 50 * 40 * k * k);
  // Alpha 0.5 white over black is mid grey; in solid mode the alpha does nothing.
  EXPECT_EQ(w.Count(Px(k, 200, 100, 40, 40), Rgb{128, 128, 128}, 2), 40 * 40 * k * k);
  EXPECT_EQ(w.Count(Px(k, 260, 100, 40, 40), Rgb{0, 255, 0}), 40 * 40 * k * k);
  // The corner triangle (top-right half) tinted blue; nothing in its bottom-left half.
  EXPECT_EQ(w.At((320 + 15) * k, (100 + 2) * k), (Rgb{0, 0, 255}));
  EXPECT_EQ(w.At((320 + 2) * k, (100 + 15) * k), (Rgb{0, 0, 0}));
  // At scale 2 the image covers 40 x 40 units (antialiased edge pixels included).
  auto big = w.Bounds(Px(k, 355, 95, 60, 60), Rgb{255, 255, 255}, 250);
  ASSERT_TRUE(big.has_value());
  EXPECT_NEAR(big->x, 360 * k, k);
  EXPECT_NEAR(big->y, 100 * k, k);
  EXPECT_NEAR(big->w, 40 * k, 2 * k);
  EXPECT_NEAR(big->h, 40 * k, 2 * k);
  // Text lies inside its measured box and fills most of its width; squeezed, half of it.
  auto text = w.Bounds(Px(k, 90, 190, textWidth + 20, textHeight + 20), Rgb{255, 255, 255}, 100);
  ASSERT_TRUE(text.has_value());
  EXPECT_GE(text->x, 100 * k);
  EXPECT_GE(text->y, 200 * k);
  EXPECT_LE(text->x + text->w, (100 + textWidth) * k);
  EXPECT_LE(text->y + text->h, (200 + textHeight) * k);
  EXPECT_GT(text->w, textWidth * k * 8 / 10);
  auto squeezed = w.Bounds(Px(k, 90, 240, textWidth + 20, textHeight + 20), Rgb{255, 255, 255}, 100);
  ASSERT_TRUE(squeezed.has_value());
  EXPECT_LE(squeezed->x + squeezed->w, (100 + textWidth / 2 + 1) * k);
  EXPECT_GT(squeezed->w, textWidth * k * 4 / 10);
  // A horizontal line of 100 units, end points included.
  auto line = w.Bounds(Px(k, 90, 295, 130, 10), Rgb{255, 255, 0});
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->x, 100 * k);
  EXPECT_EQ(line->w, 100 * k);
  EXPECT_EQ(line->y, 300 * k);
  EXPECT_EQ(line->h, k);
}

// The scene writes its grabs after its window appears: waits until the whole file decodes.
Pixmap WaitForPng(const std::string& path) {
  Pixmap shot;
  test::WaitUntil(
      [&] {
        const std::string bytes = ReadAll(path);
        shot = DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        return !shot.empty();
      },
      test::kPatienceMs, 20);
  return shot;
}

void CheckScreenshot(const std::string& folder, const WindowImage& w, int k) {
  const Pixmap shot = WaitForPng(folder + "/shot.png");
  ASSERT_FALSE(shot.empty()) << "no screenshot";
  EXPECT_EQ(shot.width, w.width());
  EXPECT_EQ(shot.height, w.height());
  // Row order and colours as on screen.
  for (auto [x, y] : {std::pair{125, 120}, std::pair{125, kLogicalH - 120}, std::pair{335, 102},
                      std::pair{280, 120}, std::pair{150, 300}}) {
    const uint8_t* p = &shot.rgba[(static_cast<size_t>(y * k) * shot.width + x * k) * 4];
    EXPECT_EQ((Rgb{p[0], p[1], p[2]}), w.At(x * k, y * k)) << x << "," << y;
    EXPECT_EQ(p[3], 255);
  }
}

// A grab in a frame that equals the one on screen holds the whole frame all the same.
void CheckStillFrameGrab(const std::string& folder, const WindowImage& w) {
  const Pixmap shot = WaitForPng(folder + "/still.png");
  ASSERT_FALSE(shot.empty()) << "no grab of the unchanged frame";
  ASSERT_EQ(shot.width, w.width());
  ASSERT_EQ(shot.height, w.height());
  int differing = 0;
  for (int y = 0; y < w.height(); ++y)
    for (int x = 0; x < w.width(); ++x) {
      const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
      if (!(Rgb{p[0], p[1], p[2]} == w.At(x, y))) ++differing;
    }
  EXPECT_EQ(differing, 0);
}

class RendererScreen : public testing::TestWithParam<int> {};

TEST_P(RendererScreen, DrawsGrabsMapsInputAndClosesCleanly) {
  const int k = GetParam();
  test::VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  test::ProgramOptions options;
  options.env = {{kSceneVariable, k == 2 ? "4k" : "1"}};
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  options.binary.assign(self, static_cast<size_t>(n));
  test::ProgramUnderTest program(display, options);
  ASSERT_TRUE(program.started()) << program.error();
  ASSERT_TRUE(program.WaitForWindow(test::kPatienceMs, "Tarvolis renderer scene")) << program.Output();

  auto metrics = ReadLines(program.folder() + "/metrics.txt");
  ASSERT_TRUE(metrics.has_value() && metrics->size() == 2);
  const int textWidth = std::stoi((*metrics)[0]), textHeight = std::stoi((*metrics)[1]);
  EXPECT_EQ(textWidth % 4, 0);  // four equal whole advances

  // The frame reaches the window in parts (the boxes a frame copies): wait until the last of the
  // scene's rectangles is there, so a grab in between is not taken for the frame.
  auto shot = program.WaitForPixels(test::kPatienceMs, [&](const WindowImage& w) {
    return w.width() == kLogicalW * k && w.Count(Px(k, 100, 100, 50, 40), Rgb{200, 50, 50}) > 0 &&
           w.Count(Px(k, 260, 100, 40, 40), Rgb{0, 255, 0}) == 40 * 40 * k * k &&
           w.At((320 + 15) * k, (100 + 2) * k) == Rgb{0, 0, 255} &&
           w.Count(Px(k, 100, 300, 100, 1), Rgb{255, 255, 0}) == 100 * k * k;
  });
  ASSERT_TRUE(shot.has_value());
  CheckScene(*shot, k, textWidth, textHeight);
  if (testing::Test::HasFailure()) shot->SavePpm("renderer_screen_failure.ppm");
  CheckScreenshot(program.folder(), *shot, k);
  CheckStillFrameGrab(program.folder(), *shot);

  // Keys by X keysym, then a click at a window pixel, reported in logical units. Each is
  // waited for before the next, so that each comes in a frame of its own (the scene records a
  // frame's keys before its typed characters).
  const std::pair<unsigned long, int> keys[] = {
      {0xff08, 8},  {0xff0d, 13}, {0xff1b, 27}, {0xff57, 35}, {0xff50, 36},
      {0xff51, 37}, {0xff53, 39}, {0xffff, 46}, {0x34, 52},   {0x74, 84},
  };
  std::string expected, got;
  auto recorded = [&] {
    auto lines = ReadLines(program.folder() + "/input.txt");
    got = lines ? Join(*lines) : "";
    return got == expected;
  };
  for (auto [keysym, vk] : keys) {
    program.PressKey(keysym);
    expected += "key " + std::to_string(vk) + "\n";
    if (keysym == 0x34) expected += "char 52\n";  // typed "4"
    if (keysym == 0x74) expected += "char 116\n";  // typed "t"
    ASSERT_TRUE(test::WaitUntil(recorded)) << "waited for:\n" << expected << "recorded:\n" << got;
  }
  program.Click(400 * k + k / 2, 300 * k);
  expected += "click 400 300\n";
  EXPECT_TRUE(test::WaitUntil(recorded)) << "waited for:\n" << expected << "recorded:\n" << got;

  // The close request is read by the next round of the scene's loop.
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(program.RequestClose());
  EXPECT_EQ(program.WaitForExit(test::EndsWithinMs(kScenePauseMs)), 0)
      << "not ended " << test::MsSince(asked) << " ms after the close request\n"
      << program.Output();
}

INSTANTIATE_TEST_SUITE_P(Scales, RendererScreen, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& p) {
                           return p.param == 1 ? std::string("Normal") : std::string("Double");
                         });

}  // namespace
}  // namespace tarvolis
