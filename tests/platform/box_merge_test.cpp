// Joining changed boxes: every pixel of the boxes given stays in a box, the count stays within its
// limit, separated boxes overlap no more, and presented boxes take the window's bottom-left origin.
#include "platform/box_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tarvolis::render {
namespace {

std::string Str(const Box& b) {
  return "{" + std::to_string(b.x0) + "," + std::to_string(b.y0) + "," + std::to_string(b.x1) + "," +
         std::to_string(b.y1) + "}";
}

// True when the boxes `by` hold every pixel of b: the grid cut at every edge of the boxes that
// meet b has cells each wholly inside or outside each box, so one pixel of a cell tells.
bool Covered(const Box& b, const std::vector<Box>& by) {
  if (b.Empty()) return true;
  std::vector<Box> near;
  std::vector<int> xs{b.x0, b.x1}, ys{b.y0, b.y1};
  for (const Box& o : by) {
    if (!o.Meets(b)) continue;
    near.push_back(o);
    xs.push_back(std::clamp(o.x0, b.x0, b.x1)), xs.push_back(std::clamp(o.x1, b.x0, b.x1));
    ys.push_back(std::clamp(o.y0, b.y0, b.y1)), ys.push_back(std::clamp(o.y1, b.y0, b.y1));
  }
  for (auto* v : {&xs, &ys}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      const Box pixel{xs[i], ys[j], xs[i] + 1, ys[j] + 1};
      if (std::none_of(near.begin(), near.end(), [&](const Box& o) { return o.Holds(pixel); })) return false;
    }
  return true;
}

// Checks that `out` holds every pixel of every box of `in`.
void ExpectCovers(const std::vector<Box>& out, const std::vector<Box>& in) {
  for (const Box& b : in) EXPECT_TRUE(Covered(b, out)) << Str(b) << " is not covered";
}

struct BoxSet {
  std::string name;
  std::vector<Box> boxes;
};

std::vector<Box> Seeded(unsigned seed, int n, int span, int maxSide) {
  std::mt19937 rng(seed);
  std::vector<Box> boxes;
  for (int i = 0; i < n; ++i) {
    const int x = static_cast<int>(rng() % static_cast<unsigned>(span));
    const int y = static_cast<int>(rng() % static_cast<unsigned>(span));
    const int w = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxSide));
    const int h = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxSide));
    boxes.push_back({x, y, x + w, y + h});
  }
  return boxes;
}

std::vector<BoxSet> Sets() {
  std::vector<BoxSet> sets;
  sets.push_back({"seeded, overlapping", Seeded(7, 60, 400, 80)});
  sets.push_back({"seeded, small and spread", Seeded(11, 250, 2000, 10)});
  // Too far apart to join cheaply, and more of them than any limit.
  std::vector<Box> grid;
  for (int i = 0; i < 12; ++i)
    for (int k = 0; k < 12; ++k) grid.push_back({i * 80, k * 80, i * 80 + 4, k * 80 + 4});
  sets.push_back({"a grid far apart", grid});
  // Any two span a square dearer than a presented box: only the limit joins them.
  std::vector<Box> diagonal;
  for (int i = 0; i < 8; ++i) diagonal.push_back({i * 400, i * 400, i * 400 + 4, i * 400 + 4});
  sets.push_back({"far apart on a diagonal", diagonal});
  sets.push_back({"touching", {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 20, 20}, {20, 20, 30, 30}, {30, 0, 31, 40}}});
  sets.push_back(
      {"nested", {{0, 0, 100, 100}, {10, 10, 90, 90}, {20, 20, 30, 30}, {50, 50, 51, 51}, {0, 0, 100, 100}}});
  sets.push_back({"with empty ones", {{5, 5, 5, 10}, {10, 10, 4, 20}, {0, 0, 0, 0}, {300, 300, 310, 310},
                                      {-20, -20, -10, -10}, {7, 9, 8, 9}}});
  sets.push_back({"only empty ones", {{5, 5, 5, 10}, {10, 10, 4, 20}, {0, 0, 0, 0}}});
  std::vector<Box> hugeAndTiny{{0, 0, 1000, 1000}};
  std::mt19937 rng(5);
  for (int i = 0; i < 200; ++i) {
    const int x = static_cast<int>(rng() % 1500), y = static_cast<int>(rng() % 1500);
    hugeAndTiny.push_back({x, y, x + 1, y + 1});
  }
  sets.push_back({"one huge, many tiny", hugeAndTiny});
  // The join of the last two meets the first, which meets neither alone.
  sets.push_back({"a join reaching back", {{0, 0, 10, 10}, {20, 5, 30, 15}, {5, 12, 25, 20}}});
  sets.push_back({"none", {}});
  return sets;
}

TEST(BoxMerge, KeepsEveryPixelWithinTheLimit) {
  struct Limits {
    const char* name;
    int64_t cost;
    size_t maxBoxes;
  };
  const Limits limits[] = {
      {"drawing", kDrawBoxCost, kMaxDrawBoxes},
      {"presenting", kPresentBoxCost, kMaxPresentBoxes},
      {"no cost, no limit given", 0, 0},  // at least one box stays
  };
  for (const BoxSet& set : Sets()) {
    for (const Limits& l : limits) {
      SCOPED_TRACE(set.name + ", " + l.name);
      std::vector<Box> boxes = set.boxes;
      MergeBoxes(boxes, l.cost, l.maxBoxes);
      EXPECT_LE(boxes.size(), std::max<size_t>(l.maxBoxes, 1));
      ExpectCovers(boxes, set.boxes);
      // Nothing empty comes out, nor anything beyond the boxes given.
      Box bounds;
      bool any = false;
      for (const Box& b : set.boxes) {
        if (b.Empty()) continue;
        bounds = any ? Union(bounds, b) : b;
        any = true;
      }
      if (!any) {
        EXPECT_TRUE(boxes.empty());
      }
      for (const Box& b : boxes) {
        EXPECT_FALSE(b.Empty()) << Str(b);
        EXPECT_TRUE(bounds.Holds(b)) << Str(b) << " beyond " << Str(bounds);
      }
    }
  }
}

TEST(BoxMerge, JoinsOnlyWhereCheapThenAtTheLeastCost) {
  struct Case {
    const char* name;
    std::vector<Box> boxes;
    int64_t cost;
    size_t maxBoxes;
    std::vector<Box> want;  // in any order
  };
  const Case cases[] = {
      {"far apart stay apart", {{0, 0, 10, 10}, {500, 500, 510, 510}}, kDrawBoxCost, kMaxDrawBoxes,
       {{0, 0, 10, 10}, {500, 500, 510, 510}}},
      {"side by side join", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 0, kMaxDrawBoxes, {{0, 0, 20, 10}}},
      {"the inner one goes", {{10, 10, 20, 20}, {0, 0, 100, 100}}, 0, kMaxDrawBoxes, {{0, 0, 100, 100}}},
      // The third joins the first, and the box they make then joins the second at no cost.
      {"a join making another free", {{0, 0, 10, 10}, {20, 0, 30, 10}, {10, 0, 20, 10}}, 0, kMaxDrawBoxes,
       {{0, 0, 30, 10}}},
      {"a gap cheaper than a box", {{0, 0, 16, 16}, {20, 0, 36, 16}}, kDrawBoxCost, kMaxDrawBoxes, {{0, 0, 36, 16}}},
      {"a gap dearer than a box", {{0, 0, 16, 16}, {40, 0, 56, 16}}, kDrawBoxCost, kMaxDrawBoxes,
       {{0, 0, 16, 16}, {40, 0, 56, 16}}},
      {"over the limit the nearest join", {{0, 0, 10, 10}, {500, 500, 510, 510}, {20, 0, 30, 10}}, 0, 2,
       {{0, 0, 30, 10}, {500, 500, 510, 510}}},
      {"empty ones go", {{3, 3, 3, 9}, {0, 0, 5, 5}, {9, 9, 2, 2}}, 0, kMaxDrawBoxes, {{0, 0, 5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Box> boxes = c.boxes;
    MergeBoxes(boxes, c.cost, c.maxBoxes);
    std::vector<std::string> got, want;
    for (const Box& b : boxes) got.push_back(Str(b));
    for (const Box& b : c.want) want.push_back(Str(b));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

TEST(BoxMerge, SeparatedBoxesDoNotOverlapAndKeepEveryPixel) {
  for (const BoxSet& set : Sets()) {
    SCOPED_TRACE(set.name);
    std::vector<Box> boxes = set.boxes;
    SeparateBoxes(boxes);
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t k = i + 1; k < boxes.size(); ++k)
        EXPECT_FALSE(boxes[i].Meets(boxes[k])) << Str(boxes[i]) << " meets " << Str(boxes[k]);
    ExpectCovers(boxes, set.boxes);
  }
  // Only overlaps join: boxes that share an edge stay apart.
  struct Case {
    const char* name;
    std::vector<Box> boxes;
    size_t left;
  };
  const Case cases[] = {
      {"sharing an edge", {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 10, 20}}, 3},
      {"overlapping by a pixel", {{0, 0, 10, 10}, {9, 9, 20, 20}}, 1},
      {"a join reaching back", {{0, 0, 10, 10}, {20, 5, 30, 15}, {5, 12, 25, 20}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Box> boxes = c.boxes;
    SeparateBoxes(boxes);
    EXPECT_EQ(boxes.size(), c.left);
  }
}

TEST(BoxMerge, PresentedBoxesCountFromTheBottom) {
  // One box: rows from the top become rows from the bottom of a drawable 100 pixels high.
  EXPECT_EQ(BoxesToPresent({{10, 20, 40, 50}}, 100), (std::vector<PixelBox>{{10, 50, 30, 30}}));
  EXPECT_EQ(BoxesToPresent({{0, 0, 300, 100}}, 100), (std::vector<PixelBox>{{0, 0, 300, 100}}));
  EXPECT_EQ(BoxesToPresent({{0, 90, 5, 100}}, 100), (std::vector<PixelBox>{{0, 0, 5, 10}}));
  EXPECT_TRUE(BoxesToPresent({}, 100).empty());
  EXPECT_TRUE(BoxesToPresent({{4, 4, 4, 9}}, 100).empty());
  for (const BoxSet& set : Sets()) {
    SCOPED_TRACE(set.name);
    int height = 1;
    for (const Box& b : set.boxes) height = std::max(height, b.y1);
    const std::vector<PixelBox> presented = BoxesToPresent(set.boxes, height);
    EXPECT_LE(presented.size(), kMaxPresentBoxes);
    // Turned back to rows from the top, they hold every box given.
    std::vector<Box> back;
    for (const PixelBox& p : presented) {
      EXPECT_GT(p.w, 0);
      EXPECT_GT(p.h, 0);
      back.push_back({p.x, height - p.y - p.h, p.x + p.w, height - p.y});
    }
    ExpectCovers(back, set.boxes);
  }
}

}  // namespace
}  // namespace tarvolis::render
