// The pixels a rectangle of logical units may touch and the ones it surely covers: edges on whole
// pixels, edges a fraction past a pixel centre, other scales, and corners that are not numbers.
#include "platform/frame_compare.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tarvolis::render {
namespace {

std::string Str(const Box& b) {
  return "{" + std::to_string(b.x0) + "," + std::to_string(b.y0) + "," + std::to_string(b.x1) + "," +
         std::to_string(b.y1) + "}";
}

const Viewport kOne{100, 100, 100, 100};
const Viewport kDouble{50, 50, 100, 100};
const Viewport kNoScale{0, 0, 100, 100};
constexpr Box kWhole{0, 0, 100, 100};
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(FrameCompare, PixelReachTakesThePixelsWhoseCentresMayBeInside) {
  struct Case {
    const char* name;
    Viewport view;
    float x0, y0, x1, y1;
    Box want;  // empty: any empty box
  };
  const Case cases[] = {
      {"edges on whole pixels stay", kOne, 10, 20, 30, 40, {10, 20, 30, 40}},
      {"corners either way round", kOne, 30, 40, 10, 20, {10, 20, 30, 40}},
      {"past a centre reaches that pixel", kOne, 10, 20, 30.6f, 40.7f, {10, 20, 31, 41}},
      {"within the margin of a centre", kOne, 10, 20, 30.45f, 40, {10, 20, 31, 40}},
      {"short of both centres", kOne, 9.6f, 20, 30.4f, 40, {10, 20, 30, 40}},
      {"a low edge on a centre", kOne, 9.5f, 19.5f, 30, 40, {9, 19, 30, 40}},
      {"two pixels per unit", kDouble, 5, 10, 10.25f, 20, {10, 20, 21, 40}},
      {"clamped to the drawable", kOne, -5, -5, 300, 300, kWhole},
      {"inside a pixel, missing its centre", kOne, 10.1f, 10.1f, 10.3f, 10.3f, {}},
      {"not a number", kOne, 10, kNaN, 30, 40, kWhole},
      {"infinite", kOne, 10, 20, kInf, 40, kWhole},
      {"no scale", kNoScale, 10, 20, 30, 40, kWhole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Box got = PixelReach(c.view, c.x0, c.y0, c.x1, c.y1);
    if (c.want.Empty()) {
      EXPECT_TRUE(got.Empty()) << Str(got);
    } else {
      EXPECT_EQ(Str(got), Str(c.want));
    }
  }
}

TEST(FrameCompare, CoversPixelsOnlyWhereEveryCentreIsSurelyInside) {
  struct Case {
    const char* name;
    Viewport view;
    float x0, y0, x1, y1;
    Box box;
    bool covers;
  };
  const Case cases[] = {
      {"whole pixels, exactly", kOne, 10, 20, 30, 40, {10, 20, 30, 40}, true},
      {"corners either way round", kOne, 30, 40, 10, 20, {12, 22, 28, 38}, true},
      {"a column more", kOne, 10, 20, 30, 40, {10, 20, 31, 40}, false},
      {"a row more above", kOne, 10, 20, 30, 40, {10, 19, 30, 40}, false},
      {"edges off whole pixels, clear of centres", kOne, 10.03f, 19.97f, 29.97f, 40.03f, {10, 20, 30, 40}, true},
      {"an edge within the margin of a centre", kOne, 10.45f, 20, 30, 40, {10, 20, 30, 40}, false},
      {"two pixels per unit", kDouble, 5, 10, 15, 20, {10, 20, 30, 40}, true},
      {"two pixels per unit, a column more", kDouble, 5, 10, 15, 20, {10, 20, 31, 40}, false},
      {"not a number", kOne, kNaN, 20, 30, 40, {10, 20, 30, 40}, false},
      {"no scale", kNoScale, 0, 0, 100, 100, {10, 20, 30, 40}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CoversPixels(c.view, c.x0, c.y0, c.x1, c.y1, c.box), c.covers);
  }
}

}  // namespace
}  // namespace tarvolis::render
