// Which frames reach the screen: the renderer records each frame on a headless target and shows
// it only when it differs from the frame shown last, or when the window may have lost it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/font.h"
#include "platform/render_backend.h"
#include "platform/renderer_test_hooks.h"
#include "platform/window.h"
#include "resources/resources.h"

namespace tarvolis {
namespace {

// A small frame with one of each kind of drawing; each case changes one thing in it.
struct Scene {
  int rectR = 200, rectG = 50, rectB = 50;
  int rectBlend = kBlendAlpha;  // the rectangles are opaque: the mode alone makes the difference
  double rectX = 100, rectW = 50;
  const char16_t* text = u"Telecamera 1";
  double textX = 100, textScale = 1;
  int textG = 255;
  bool image = true;
  double imageX = 320;
  double alpha = 0.5;
  int blend = kBlendAlpha;
  double lineEndY = 340;
  bool rectsSwapped = false;
};

class FramePacing : public testing::Test {
 protected:
  void SetUp() override {
    render::SetHeadlessTargetForTest(1350, 710);
    // Texts measured or drawn before (by other tests) would be matched against this test's first
    // frames and make them differ from the next ones.
    ForgetKeptTextsForTest();
    font_ = LoadFont(FindResource("mono.dll"), 12);
    corner_ = LoadImagePng(FindResource("res\\angolino.png"));
    ASSERT_TRUE(font_);
    ASSERT_TRUE(corner_);
  }
  void TearDown() override { render::SetHeadlessTargetForTest(0, 0); }

  void Draw(const Scene& s) {
    ClearScreen();
    SetBlendMode(s.rectBlend);
    SetAlpha(1);
    SetColour(s.rectR, s.rectG, s.rectB);
    const double first = s.rectsSwapped ? 130 : 100, second = s.rectsSwapped ? 100 : 130;
    DrawRect(s.rectX, first, s.rectW, 40);
    SetColour(40, 40, 200);
    DrawRect(s.rectX, second, s.rectW, 40);
    SetBlendMode(s.blend);
    SetAlpha(s.alpha);
    SetColour(255, s.textG, 255);
    SetFont(font_);
    SetScale(s.textScale, 1);
    DrawText(s.text, s.textX, 200);
    SetScale(1, 1);
    SetAlpha(1);
    if (s.image) DrawImage(corner_, s.imageX, 100);
    DrawLine(100, 300, 200, s.lineEndY);
  }

  // Draws the scene and ends the frame: true when it was shown.
  bool Frame(const Scene& s) {
    Draw(s);
    return render::FinishFrame();
  }

  Font font_;
  Image corner_;
};

struct ChangeCase {
  const char* what;
  std::function<void(Scene&)> change;
};

TEST_F(FramePacing, AnyChangeInTheDrawingIsShownAndNothingElse) {
  const ChangeCase cases[] = {
      {"rectangle colour", [](Scene& s) { s.rectG += 1; }},
      {"rectangle position", [](Scene& s) { s.rectX += 1; }},
      {"rectangle position by a fraction", [](Scene& s) { s.rectX += 0.25; }},
      {"rectangle size", [](Scene& s) { s.rectW -= 1; }},
      {"drawing order", [](Scene& s) { s.rectsSwapped = true; }},
      {"one character of a text", [](Scene& s) { s.text = u"Telecamera 2"; }},
      {"text position", [](Scene& s) { s.textX += 1; }},
      {"text colour", [](Scene& s) { s.textG -= 1; }},
      {"text scale", [](Scene& s) { s.textScale = 0.9; }},
      {"alpha", [](Scene& s) { s.alpha = 0.6; }},
      {"blend mode", [](Scene& s) { s.blend = kBlendSolid; }},
      {"blend mode of opaque rectangles", [](Scene& s) { s.rectBlend = kBlendSolid; }},
      {"image position", [](Scene& s) { s.imageX += 1; }},
      {"image left out", [](Scene& s) { s.image = false; }},
      {"slanted line", [](Scene& s) { s.lineEndY += 1; }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Scene base;
    Scene changed;
    c.change(changed);
    Frame(base);
    EXPECT_FALSE(Frame(base)) << "the same frame again";
    EXPECT_TRUE(Frame(changed));
    EXPECT_FALSE(Frame(changed));
    EXPECT_TRUE(Frame(base)) << "back to the first frame";
  }
}

TEST_F(FramePacing, FirstFrameAndEveryLossOfTheWindowsContentAreShown) {
  const Scene s;
  EXPECT_TRUE(Frame(s)) << "nothing shown yet";
  EXPECT_FALSE(Frame(s));

  render::RedrawNeeded();  // a window event: expose, focus, resize
  EXPECT_TRUE(Frame(s));
  EXPECT_FALSE(Frame(s));

  render::SetDrawableSize(2700, 1420);  // the same logical frame on a larger window
  EXPECT_TRUE(Frame(s));
  EXPECT_FALSE(Frame(s));

  SetLogicalResolution(1900, 975);  // the large layout on the same window
  EXPECT_TRUE(Frame(s));
  EXPECT_FALSE(Frame(s));

  // Rectangles alone are recorded in logical units: only the window size tells the frames apart.
  Scene rects;
  rects.text = u"";
  rects.image = false;
  SetLogicalResolution(1350, 710);
  render::SetDrawableSize(1350, 710);
  Frame(rects);
  EXPECT_FALSE(Frame(rects));
  render::SetDrawableSize(2700, 1420);
  EXPECT_TRUE(Frame(rects));
  EXPECT_FALSE(Frame(rects));
}

TEST_F(FramePacing, FramesDrawnOverThePreviousOneAreAlwaysShown) {
  const Scene s;
  Frame(s);
  // No clear: what it shows depends on the frame below it, so it cannot be compared.
  SetColour(255, 255, 255);
  DrawRect(10, 10, 5, 5);
  EXPECT_TRUE(render::FinishFrame());
  DrawRect(10, 10, 5, 5);
  EXPECT_TRUE(render::FinishFrame());
  // The next full frame equals the one before them, but the window shows more than that.
  EXPECT_TRUE(Frame(s));
  EXPECT_FALSE(Frame(s));
}

TEST_F(FramePacing, OnlyWhatFollowsTheLastClearCounts) {
  const Scene s;
  Frame(s);
  // Drawing before the clear is covered by it: the frame equals the one on screen.
  SetColour(255, 255, 255);
  DrawRect(10, 10, 500, 500);
  Draw(s);
  EXPECT_FALSE(render::FinishFrame());
}

// A frame drawn twice, each time from a clear: the first drawing must not hide that the frame
// differs from the one on screen.
TEST_F(FramePacing, DrawingTwiceInAFrameNeverHidesAChange) {
  const Scene base;
  Scene changed;
  changed.rectG += 1;
  Frame(base);
  Draw(changed);
  Draw(changed);
  EXPECT_TRUE(render::FinishFrame());
  Draw(changed);
  Draw(changed);
  EXPECT_FALSE(render::FinishFrame()) << "the same twice-drawn frame again";
}

// A list of texts as the grid draws them: measured, squeezed into a box, drawn in order.
struct Line {
  std::u16string text;
  double x = 10, y = 0;
  double box = 400;
};

std::vector<Line> Lines(std::initializer_list<const char16_t*> texts) {
  std::vector<Line> lines;
  for (const char16_t* t : texts) lines.push_back(Line{t, 10, 20.0 * static_cast<double>(lines.size())});
  return lines;
}

struct ListChange {
  const char* what;
  std::vector<Line> lines;
};

// Each frame's texts are matched with the last frame's in order; no way in which the list
// changes may leave the last frame's glyphs or widths in place of the new ones.
TEST_F(FramePacing, TextsThatComeGoMoveOrChangeInAListAreShown) {
  const std::vector<Line> base =
      Lines({u"Telecamera 1", u"iPhone-di-Anna", u"Apple, Inc.", u"SSH | HTTP", u"192.168.1.20",
             u"AC:DE:48:00:11:22", u"10:11:12", u"Stampante", u"NAS Synology"});
  auto with = [&](auto edit) {
    std::vector<Line> lines = base;
    edit(lines);
    return lines;
  };
  const ListChange cases[] = {
      {"a text before all", with([](auto& l) { l.insert(l.begin(), Line{u"Router", 10, 500}); })},
      {"a text in the middle", with([](auto& l) { l.insert(l.begin() + 4, Line{u"Router", 10, 500}); })},
      {"the first text left out", with([](auto& l) { l.erase(l.begin()); })},
      {"a text in the middle left out", with([](auto& l) { l.erase(l.begin() + 4); })},
      {"the last text left out", with([](auto& l) { l.pop_back(); })},
      {"more texts left out than looked ahead", with([](auto& l) { l.erase(l.begin() + 1, l.begin() + 8); })},
      {"two texts swapped", with([](auto& l) { std::swap(l[2], l[3]); })},
      {"two texts swapped in place", with([](auto& l) { std::swap(l[2].text, l[3].text); })},
      {"a text changed far down", with([](auto& l) { l[7].text = u"Stampanti"; })},
      {"a text of the same length", with([](auto& l) { l[1].text = u"iPhone-di-Anne"; })},
      {"a text as long as another", with([](auto& l) { l[6].text = u"12:11:10"; })},
      {"the same text twice", with([](auto& l) { l[3].text = l[2].text; })},
      {"a text squeezed", with([](auto& l) { l[5].box = 60; })},
      {"a text moved", with([](auto& l) { l[0].y += 1; })},
      {"every text changed", with([](auto& l) { for (Line& line : l) line.text += u"!"; })},
      {"no texts", {}},
  };
  SetFont(font_);
  const auto draw = [&](const std::vector<Line>& lines) {
    ClearScreen();
    SetColour(255, 255, 255);
    for (const Line& line : lines) {
      // Monospaced at 6 units: any width of another text shows.
      EXPECT_EQ(TextWidth(line.text), 6.0 * static_cast<double>(line.text.size())) << std::string(line.text.begin(), line.text.end());
      DrawTextFitted(line.text, line.x, line.y, line.box);
    }
    return render::FinishFrame();
  };
  for (const ListChange& c : cases) {
    SCOPED_TRACE(c.what);
    draw(base);
    EXPECT_FALSE(draw(base)) << "the same frame again";
    EXPECT_TRUE(draw(c.lines));
    EXPECT_FALSE(draw(c.lines));
    EXPECT_TRUE(draw(base)) << "back to the first frame";
    EXPECT_FALSE(draw(base));
  }
}

// What is kept of the texts follows what a frame draws: new texts every frame, and fewer or more
// of them, for many frames leave no more than one frame's texts.
TEST_F(FramePacing, KeptTextsStayAtWhatOneFrameDraws) {
  SetFont(font_);
  for (int frame = 0; frame < 3000; ++frame) {
    ClearScreen();
    const std::u16string changing = u"Frame " + std::u16string(1, static_cast<char16_t>(u'A' + frame % 26)) +
                                    std::u16string(static_cast<size_t>(frame % 50), u'x');
    DrawTextFitted(u"Telecamera 1", 10, 10, 300);
    DrawTextFitted(changing, 10, 30 + frame % 7, 300);
    DrawText(u"192.168.1.20", 10, 50);
    // Up to three texts more at the end, new ones each frame.
    for (int more = 0; more < frame % 4; ++more) DrawText(changing + u"+", 10, 70 + frame % 11 + 20 * more);
    render::FinishFrame();
  }
  EXPECT_LE(TextEntriesKeptForTest(), 8u) << "one frame's: two measured texts, six drawn";
}

// Glyph positions snap to physical pixels for every character; the snap rounds as std::round
// does (halves away from zero), so texts land where they always did.
TEST(PixelSnap, RoundsAsTheLibraryDoes) {
  render::SetHeadlessTargetForTest(2700, 1420);
  SetLogicalResolution(1350, 710);  // two pixels a unit
  for (double x : {0.0, 0.25, -0.25, 0.75, -0.75, 1.2, 2.2499999999, 2.25, 337.5, -337.75, 1e17, -1e17}) {
    EXPECT_EQ(render::SnapX(x), std::round(x * 2) / 2) << x;
    EXPECT_EQ(render::SnapY(x), std::round(x * 2) / 2) << x;
  }
  render::SetHeadlessTargetForTest(0, 0);
}

}  // namespace
}  // namespace tarvolis
