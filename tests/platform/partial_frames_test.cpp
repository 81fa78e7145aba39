// What a frame that differs from the one on screen presents: the rectangles where the two
// differ, worked out on a headless target as on one that keeps its content.
#include <gtest/gtest.h>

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

constexpr int kW = 1350, kH = 710;

// A rectangle in pixels, rows from the top.
struct Area {
  int x, y, w, h;
};

// The presented boxes, rows from the top.
std::vector<Area> Presented() {
  std::vector<Area> areas;
  for (const render::PixelBox& b : render::PresentBoxes()) areas.push_back({b.x, kH - b.y - b.h, b.w, b.h});
  return areas;
}

bool Covered(const std::vector<Area>& boxes, const Area& a) {
  // Every pixel of a lies in some box.
  for (int y = a.y; y < a.y + a.h; ++y)
    for (int x = a.x; x < a.x + a.w; ++x) {
      bool in = false;
      for (const Area& b : boxes) in = in || (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h);
      if (!in) return false;
    }
  return true;
}

bool Touched(const std::vector<Area>& boxes, const Area& a) {
  for (const Area& b : boxes)
    if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) return true;
  return false;
}

// Grey cards in a grid, each with a text and a mark; the cases change one card.
struct Grid {
  int changed = -1;  // the card changed, -1 for none
  std::function<void(double x, double y)> change;
  bool extra = false;  // a rectangle below every card, drawn before them
  bool tintEvery = false;  // every other card's mark in a red of its own
};

class PartialFrames : public testing::Test {
 protected:
  void SetUp() override {
    render::SetHeadlessTargetForTest(kW, kH);
    // Texts another test measured or drew would not match this test's first frames.
    ForgetKeptTextsForTest();
    font_ = LoadFont(FindResource("mono.dll"), 12);
    ASSERT_TRUE(font_);
  }
  void TearDown() override { render::SetHeadlessTargetForTest(0, 0); }

  static Area Card(int i) { return {20 + (i % 8) * 160, 20 + (i / 8) * 90, 150, 80}; }

  bool Frame(const Grid& g) {
    ClearScreen();
    SetBlendMode(kBlendAlpha);
    SetAlpha(1);
    SetColour(10, 10, 10);
    DrawRect(0, 0, kW, kH);
    if (g.extra) {
      SetColour(0, 200, 0);
      DrawRect(600, 650, 30, 30);
    }
    SetFont(font_);
    for (int i = 0; i < 48; ++i) {
      const Area c = Card(i);
      SetColour(40, 40, 50);
      DrawRect(c.x, c.y, c.w, c.h);
      SetColour(255, 255, 255);
      DrawText(u"Telecamera " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)), c.x + 4, c.y + 4);
      if (i == g.changed) {
        g.change(c.x, c.y);
      } else {
        SetColour(g.tintEvery ? 100 + i : 255, 80, 80);
        DrawRect(c.x + 37, c.y + 50, 12, 12);
      }
    }
    return render::FinishFrame();
  }

  Font font_;
};

struct Change {
  const char* what;
  std::function<void(double x, double y)> draw;  // in place of the card's mark
  Area reaches;  // what the change draws or leaves, relative to the card
};

// Each change presents boxes holding the old and the new drawing of the card, and leaves the
// cards far from it alone; then the unchanged frame presents the card back.
TEST_F(PartialFrames, AChangePresentsItsOldAndNewPixelsOnly) {
  const Change changes[] = {
      {"mark tinted", [](double x, double y) { SetColour(120, 80, 80); DrawRect(x + 37, y + 50, 12, 12); },
       {37, 50, 12, 12}},
      {"mark moved a fraction", [](double x, double y) { SetColour(255, 80, 80); DrawRect(x + 37.5, y + 50, 12, 12); },
       {37, 50, 13, 12}},
      {"mark left out", [](double, double) {}, {37, 50, 12, 12}},
      {"a rectangle more",
       [](double x, double y) {
         SetColour(255, 80, 80);
         DrawRect(x + 37, y + 50, 12, 12);
         DrawRect(x + 100, y + 10, 20, 20);
       },
       {100, 10, 20, 20}},
      {"a text more",
       [](double x, double y) {
         SetColour(255, 80, 80);
         DrawRect(x + 37, y + 50, 12, 12);
         DrawText(u"NAS", x + 60, y + 30);
       },
       {61, 34, 10, 6}},
      {"a slanted line",
       [](double x, double y) {
         SetColour(255, 80, 80);
         DrawRect(x + 37, y + 50, 12, 12);
         DrawLine(x + 5, y + 70, x + 140, y + 40);
       },
       {6, 41, 134, 29}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const Grid base;
    const Grid changed{17, c.draw};
    Frame(base);
    ASSERT_FALSE(Frame(base));
    ASSERT_TRUE(Frame(changed));
    const Area card = Card(17);
    const Area reach{card.x + c.reaches.x, card.y + c.reaches.y, c.reaches.w, c.reaches.h};
    EXPECT_TRUE(Covered(Presented(), reach));
    for (int far : {0, 7, 40, 47}) EXPECT_FALSE(Touched(Presented(), Card(far))) << "card " << far;
    ASSERT_TRUE(Frame(base));
    EXPECT_TRUE(Covered(Presented(), reach)) << "back to the first frame";
    for (int far : {0, 7, 40, 47}) EXPECT_FALSE(Touched(Presented(), Card(far))) << "card " << far;
  }
}

// A piece added before the others or dropped does not make everything after it differ.
TEST_F(PartialFrames, APieceAddedOrDroppedAheadOfOthersLeavesThemAlone) {
  Grid with;
  with.extra = true;
  const auto check = [&] {
    const std::vector<Area> boxes = Presented();
    EXPECT_TRUE(Covered(boxes, {600, 650, 30, 30}));
    for (int far : {0, 7, 40, 47}) EXPECT_FALSE(Touched(boxes, Card(far))) << "card " << far;
  };
  Frame(Grid{});
  ASSERT_TRUE(Frame(with));
  check();
  ASSERT_TRUE(Frame(Grid{}));
  check();
}

// Every card's mark tinted: many small changes all over the frame are presented in a few boxes
// that hold every one of them.
TEST_F(PartialFrames, ManyChangesArePresentedInAFewBoxes) {
  Frame(Grid{});
  Frame(Grid{});
  Grid tinted;
  tinted.tintEvery = true;
  ASSERT_TRUE(Frame(tinted));
  const std::vector<Area> boxes = Presented();
  EXPECT_LE(boxes.size(), 4u);
  for (int i = 0; i < 48; ++i) EXPECT_TRUE(Covered(boxes, {Card(i).x + 37, Card(i).y + 50, 12, 12})) << i;
}

// Whatever the window may have lost is presented whole.
TEST_F(PartialFrames, LossOfTheWindowsContentPresentsTheWholeFrame) {
  const Grid base;
  const std::vector<std::pair<const char*, std::function<void()>>> losses = {
      {"window event", [] { render::RedrawNeeded(); }},
      {"new size", [] { render::SetDrawableSize(kW * 2, kH * 2); render::SetDrawableSize(kW, kH); }},
  };
  for (const auto& [what, lose] : losses) {
    SCOPED_TRACE(what);
    Frame(base);
    Frame(base);
    lose();
    ASSERT_TRUE(Frame(base));
    ASSERT_EQ(Presented().size(), 1u);
    EXPECT_TRUE(Covered(Presented(), {0, 0, kW, kH}));
  }
}

}  // namespace
}  // namespace tarvolis
