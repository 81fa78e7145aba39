// The plan that redraws a frame inside its changed boxes: which pieces touch each box, which
// boxes have their pieces cut to them on the CPU and which are scissored, where a box's drawing
// starts (the clear or an opaque rectangle over it), and that cut triangles stay in their boxes.
#include "platform/redraw_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/frame_compare.h"
#include "platform/render_backend.h"

namespace tarvolis::render {
namespace {

constexpr int kPage = 0;
const std::vector<PageSize> kPages = {{1024, 1024}};
constexpr uint8_t kTranslucent[4] = {90, 120, 150, 200};
constexpr uint8_t kOpaque[4] = {90, 120, 150, 255};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr uint8_t kBlack[4] = {0, 0, 0, 255};

// Square viewports: one pixel per unit, two, and one and a half.
const Viewport kOneToOne{256, 256, 256, 256};
const Viewport kDouble{128, 128, 256, 256};
const Viewport kOneAndHalf{200, 200, 300, 300};

std::string Str(const Box& b) {
  return "{" + std::to_string(b.x0) + "," + std::to_string(b.y0) + "," + std::to_string(b.x1) + "," +
         std::to_string(b.y1) + "}";
}

// Records the pieces of a frame at one viewport, their positions given in drawable pixels.
class Scene {
 public:
  explicit Scene(Viewport view) : view_(view), scale_(static_cast<float>(view.PixelsPerUnitX())) {}

  void Rect(float x0, float y0, float x1, float y1, const uint8_t* colour = kTranslucent, int blend = kBlendAlpha) {
    rec_.OpenBatch(-1, blend, kPage, view_);
    rec_.NewQuads(1, colour)->shape = {U(x0), U(y0), U(x1), U(y1), kNoTexels, kNoTexels, kNoTexels, kNoTexels};
  }
  // A slanted line's corners: 0 and 1 at one end, 2 and 3 at the other.
  void Line(Corners c, const uint8_t* colour = kTranslucent) {
    for (float& v : c.x) v = U(v);
    for (float& v : c.y) v = U(v);
    rec_.OpenBatch(-1, kBlendAlpha, kPage, view_);
    SetSlantedLine(rec_.NewQuads(2, colour), c);
  }
  void Sprite(float x0, float y0, float x1, float y1, uint16_t tx0, uint16_t ty0, uint16_t tx1, uint16_t ty1,
              const uint8_t* colour = kWhite, int blend = kBlendAlpha) {
    rec_.OpenBatch(kPage, blend, kPage, view_);
    rec_.NewQuads(1, colour)->shape = {U(x0), U(y0), U(x1), U(y1), tx0, ty0, tx1, ty1};
  }
  // Glyphs w x h pixels (and texels) side by side from (x, y), `gap` pixels apart.
  void Text(float x, float y, int glyphs, float w, float h, float gap) {
    std::vector<SpriteQuad> quads;
    for (int i = 0; i < glyphs; ++i) {
      const float gx = x + i * (w + gap);
      const auto tx = static_cast<uint16_t>(i * w);
      const auto tx1 = static_cast<uint16_t>(tx + w), ty1 = static_cast<uint16_t>(h);
      quads.push_back({U(gx), U(y), U(gx + w), U(y + h), tx, 0, tx1, ty1});
    }
    runs_.emplace_back(kPage, std::move(quads));
    rec_.OpenBatch(kPage, kBlendAlpha, kPage, view_);
    rec_.AddRun(runs_.back(), kWhite);
  }
  // Later pieces at another viewport over the same drawable.
  void SetView(Viewport view) {
    rec_.CloseBatch(view_);
    view_ = view;
    scale_ = static_cast<float>(view.PixelsPerUnitX());
  }
  const DrawList& Finish() {
    rec_.CloseBatch(view_);
    DrawList& f = rec_.frame();
    f.cleared = true;
    f.drawableW = view_.drawableW;
    f.drawableH = view_.drawableH;
    MakePieces(f);
    return f;
  }

 private:
  float U(float px) const { return px / scale_; }

  Viewport view_;
  float scale_;
  FrameRecorder rec_;
  std::deque<SpriteRun> runs_;  // alive and in place while the frame is planned
};

struct Point {
  double x, y;
};

// A vertex of a range in drawable pixels (the clears are drawn in pixel units).
Point InPixels(const DrawList& f, uint32_t batch, const Vertex& v) {
  if (batch == kClearRange) return {v.x, v.y};
  const Viewport& view = f.batches[batch].view;
  return {v.x * view.PixelsPerUnitX(), v.y * view.PixelsPerUnitY()};
}

// Float rounding of edges cut in logical units, in pixels: far below the half pixel that would
// reach another pixel's centre.
constexpr double kSlack = 1e-3;

bool Inside(const Box& b, Point p) {
  return p.x >= b.x0 - kSlack && p.x <= b.x1 + kSlack && p.y >= b.y0 - kSlack && p.y <= b.y1 + kSlack;
}

// Every triangle of the confined ranges has its three vertices inside one and the same box drawn
// without a scissor.
void ExpectConfinedInside(const DrawList& f, const RedrawPlan& plan) {
  ASSERT_LE(plan.confinedEnd, plan.ranges.size());
  for (size_t r = 0; r < plan.confinedEnd; ++r) {
    const DrawRange& range = plan.ranges[r];
    ASSERT_EQ(range.count % 3, 0u);
    ASSERT_LE(range.first + range.count, plan.vertices.size());
    for (size_t t = range.first; t < range.first + range.count; t += 3) {
      const Point a = InPixels(f, range.batch, plan.vertices[t]);
      const Point b = InPixels(f, range.batch, plan.vertices[t + 1]);
      const Point c = InPixels(f, range.batch, plan.vertices[t + 2]);
      bool found = false;
      for (const PlannedBox& pb : plan.boxes)
        found = found || (!pb.scissored && Inside(pb.box, a) && Inside(pb.box, b) && Inside(pb.box, c));
      EXPECT_TRUE(found) << "range " << r << " triangle " << (t - range.first) / 3 << " at (" << a.x << "," << a.y
                         << ") (" << b.x << "," << b.y << ") (" << c.x << "," << c.y << ")";
    }
  }
}

// The ranges a box is drawn with: the confined ones for a box cut to, else its own.
std::vector<DrawRange> RangesOf(const RedrawPlan& plan, const PlannedBox& pb) {
  if (pb.scissored) return {plan.ranges.begin() + static_cast<std::ptrdiff_t>(pb.firstRange),
                            plan.ranges.begin() + static_cast<std::ptrdiff_t>(pb.endRange)};
  return {plan.ranges.begin(), plan.ranges.begin() + static_cast<std::ptrdiff_t>(plan.confinedEnd)};
}

// The pixels spanned by the vertices of the ranges drawn with the frame's batches (or the clears').
struct Bounds {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;
  bool Empty() const { return x1 < x0; }
};
Bounds Spanned(const DrawList& f, const RedrawPlan& plan, const std::vector<DrawRange>& ranges, bool clears) {
  Bounds b;
  for (const DrawRange& r : ranges) {
    if ((r.batch == kClearRange) != clears) continue;
    for (size_t i = r.first; i < r.first + r.count; ++i) {
      const Point p = InPixels(f, r.batch, plan.vertices[i]);
      b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
  }
  return b;
}

void ExpectSpans(const Bounds& b, const Box& want) {
  if (want.Empty()) {
    EXPECT_TRUE(b.Empty()) << "spans " << b.x0 << "," << b.y0 << " to " << b.x1 << "," << b.y1;
    return;
  }
  ASSERT_FALSE(b.Empty()) << "nothing drawn, want " << Str(want);
  EXPECT_NEAR(b.x0, want.x0, kSlack);
  EXPECT_NEAR(b.y0, want.y0, kSlack);
  EXPECT_NEAR(b.x1, want.x1, kSlack);
  EXPECT_NEAR(b.y1, want.y1, kSlack);
}

// The clear of a plan's only box, if it has one: a single quad exactly over the box in opaque
// black.
void ExpectClear(const DrawList& f, const RedrawPlan& plan, const PlannedBox& pb) {
  size_t clears = 0, vertices = 0;
  for (const DrawRange& r : RangesOf(plan, pb)) {
    if (r.batch != kClearRange) continue;
    ++clears;
    vertices += r.count;
    for (size_t i = r.first; i < r.first + r.count; ++i) {
      const Vertex& v = plan.vertices[i];
      EXPECT_EQ(v.u, kUntextured);
      EXPECT_EQ(v.v, kUntextured);
      EXPECT_EQ((std::vector<int>{v.r, v.g, v.b, v.a}), (std::vector<int>{kBlack[0], kBlack[1], kBlack[2], kBlack[3]}));
    }
  }
  if (!pb.fromClear) {
    EXPECT_EQ(clears, 0u) << "a box that starts from an opaque rectangle is not cleared";
    return;
  }
  EXPECT_EQ(clears, 1u);
  EXPECT_EQ(vertices, 6u);
  ExpectSpans(Spanned(f, plan, RangesOf(plan, pb), true), pb.box);
}

// Each textured vertex samples the texel the whole sprite puts there (its texels spread linearly
// over its corners).
void ExpectTexelsOf(const RedrawPlan& plan, const std::vector<DrawRange>& ranges, const SpriteQuad& q) {
  for (const DrawRange& r : ranges) {
    if (r.batch == kClearRange) continue;
    for (size_t i = r.first; i < r.first + r.count; ++i) {
      const Vertex& v = plan.vertices[i];
      ASSERT_NE(v.u, kUntextured);
      const double tx = q.tx0 + (v.x - q.x0) * (q.tx1 - q.tx0) / (q.x1 - q.x0);
      const double ty = q.ty0 + (v.y - q.y0) * (q.ty1 - q.ty0) / (q.y1 - q.y0);
      EXPECT_NEAR(v.u * kPages[0].w, tx, 1e-3) << "vertex " << i;
      EXPECT_NEAR(v.v * kPages[0].h, ty, 1e-3) << "vertex " << i;
    }
  }
}

// What a piece of one kind is, each reaching the pixels [40, 80) on both axes unless said.
enum class Kind {
  kRect,         // untextured rectangle
  kRectDouble,   // the same at two pixels per unit
  kRectOneHalf,  // [45, 75) at one and a half pixels per unit
  kLine,         // slanted line from (40, 40) to (80, 80)
  kText,         // four glyphs 8 x 16, 2 apart, from (40, 40): [40, 78) x [40, 56)
  kTexels,       // textured, one texel per pixel
  kTexelsHalf,   // textured, 20 x 20 texels over 40 x 40 pixels
  kTexelsDouble  // textured, 20 x 20 texels over 20 x 20 units at two pixels per unit
};

const DrawList& Record(Scene& s, Kind kind) {
  switch (kind) {
    case Kind::kRect:
    case Kind::kRectDouble: s.Rect(40, 40, 80, 80); break;
    case Kind::kRectOneHalf: s.Rect(45, 45, 75, 75); break;
    case Kind::kLine: s.Line({{40, 42, 78, 80}, {42, 40, 80, 78}}); break;
    case Kind::kText: s.Text(40, 40, 4, 8, 16, 2); break;
    case Kind::kTexels: s.Sprite(40, 40, 80, 80, 100, 200, 140, 240); break;
    case Kind::kTexelsHalf:
    case Kind::kTexelsDouble: s.Sprite(40, 40, 80, 80, 100, 200, 120, 220); break;
  }
  return s.Finish();
}

Viewport ViewOf(Kind kind) {
  if (kind == Kind::kRectDouble || kind == Kind::kTexelsDouble) return kDouble;
  if (kind == Kind::kRectOneHalf) return kOneAndHalf;
  return kOneToOne;
}

enum class Drawn { kConfined, kScissored, kNotAmong };

constexpr Box kAround{30, 30, 90, 90};      // holds the piece
constexpr Box kCrossing{61, 20, 120, 120};  // crosses its left edge
constexpr Box kWithin{50, 50, 70, 70};      // inside the piece, crossing all four edges
constexpr Box kCorner{20, 20, 50, 50};      // over its top-left corner
constexpr Box kAway{150, 150, 200, 200};    // misses it

TEST(RedrawPlan, EachKindOfPieceIsCutToTheBoxOnlyWhereThatIsExact) {
  struct Case {
    const char* name;
    Kind kind;
    Box box;
    Drawn drawn;
    Box spans;  // the pixels the piece's vertices span in the plan (empty: none)
  };
  const Case cases[] = {
      {"rectangle inside", Kind::kRect, kAround, Drawn::kConfined, {40, 40, 80, 80}},
      {"rectangle crossing an edge", Kind::kRect, kCrossing, Drawn::kConfined, {61, 40, 80, 80}},
      {"rectangle around the box", Kind::kRect, kWithin, Drawn::kConfined, kWithin},
      {"rectangle outside", Kind::kRect, kAway, Drawn::kNotAmong, {}},
      {"rectangle at 2 px/unit crossing", Kind::kRectDouble, kCrossing, Drawn::kConfined, {61, 40, 80, 80}},
      {"rectangle at 1.5 px/unit crossing", Kind::kRectOneHalf, kCrossing, Drawn::kConfined, {61, 45, 75, 75}},
      {"rectangle at 1.5 px/unit around", Kind::kRectOneHalf, {47, 52, 71, 73}, Drawn::kConfined, {47, 52, 71, 73}},
      {"line inside", Kind::kLine, kAround, Drawn::kConfined, {40, 40, 80, 80}},
      {"line crossing an edge", Kind::kLine, kCrossing, Drawn::kScissored, {40, 40, 80, 80}},
      {"line outside", Kind::kLine, kAway, Drawn::kNotAmong, {}},
      {"text inside", Kind::kText, kAround, Drawn::kConfined, {40, 40, 78, 56}},
      {"text cut between glyphs", Kind::kText, {49, 30, 120, 70}, Drawn::kConfined, {50, 40, 78, 56}},
      {"text cut between glyphs both sides", Kind::kText, {49, 30, 59, 70}, Drawn::kConfined, {50, 40, 58, 56}},
      {"text cut through a glyph", Kind::kText, {54, 30, 120, 70}, Drawn::kScissored, {40, 40, 78, 56}},
      {"text, the box in a gap", Kind::kText, {48, 30, 50, 70}, Drawn::kConfined, {}},
      {"text outside", Kind::kText, kAway, Drawn::kNotAmong, {}},
      {"texel per pixel inside", Kind::kTexels, kAround, Drawn::kConfined, {40, 40, 80, 80}},
      {"texel per pixel crossing", Kind::kTexels, kCrossing, Drawn::kConfined, {61, 40, 80, 80}},
      {"texel per pixel around the box", Kind::kTexels, kWithin, Drawn::kConfined, kWithin},
      {"texel per pixel over a corner", Kind::kTexels, kCorner, Drawn::kConfined, {40, 40, 50, 50}},
      {"texel per pixel outside", Kind::kTexels, kAway, Drawn::kNotAmong, {}},
      {"texels scaled inside", Kind::kTexelsHalf, kAround, Drawn::kConfined, {40, 40, 80, 80}},
      {"texels scaled crossing", Kind::kTexelsHalf, kCrossing, Drawn::kScissored, {40, 40, 80, 80}},
      {"texels scaled around the box", Kind::kTexelsHalf, kWithin, Drawn::kScissored, {40, 40, 80, 80}},
      {"2 px/unit sprite inside", Kind::kTexelsDouble, kAround, Drawn::kConfined, {40, 40, 80, 80}},
      {"2 px/unit sprite crossing", Kind::kTexelsDouble, kCrossing, Drawn::kScissored, {40, 40, 80, 80}},
      {"2 px/unit sprite outside", Kind::kTexelsDouble, kAway, Drawn::kNotAmong, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(ViewOf(c.kind));
    const DrawList& f = Record(scene, c.kind);
    ASSERT_EQ(f.pieces.size(), 1u);
    RedrawPlanner planner;
    const Box changed[] = {c.box};
    const RedrawPlan& plan = planner.Plan(f, changed, kPages);
    ASSERT_EQ(plan.boxes.size(), 1u);
    const PlannedBox& pb = plan.boxes[0];
    EXPECT_EQ(Str(pb.box), Str(c.box));
    EXPECT_EQ(pb.pieces, c.drawn == Drawn::kNotAmong ? 0u : 1u);
    EXPECT_EQ(pb.scissored, c.drawn == Drawn::kScissored);
    EXPECT_TRUE(pb.fromClear);
    EXPECT_EQ(pb.firstPiece, 0u);
    if (pb.scissored) {
      EXPECT_EQ(pb.firstRange, plan.confinedEnd);
      EXPECT_EQ(pb.endRange, plan.ranges.size());
    } else {
      EXPECT_EQ(plan.confinedEnd, plan.ranges.size());
    }
    ExpectConfinedInside(f, plan);
    ExpectClear(f, plan, pb);
    ExpectSpans(Spanned(f, plan, RangesOf(plan, pb), false), c.spans);
    if (c.kind == Kind::kTexels || c.kind == Kind::kTexelsHalf || c.kind == Kind::kTexelsDouble)
      ExpectTexelsOf(plan, RangesOf(plan, pb), f.quads[0].shape);
  }
}

TEST(RedrawPlan, CutTexturesMoveByWholeTexels) {
  // One texel per pixel: every cut corner falls on a whole texel, the texel under it before.
  Scene scene(kOneToOne);
  scene.Sprite(40, 40, 80, 80, 100, 200, 140, 240);
  const DrawList& f = scene.Finish();
  RedrawPlanner planner;
  const Box changed[] = {{47, 53, 61, 90}};
  const RedrawPlan& plan = planner.Plan(f, changed, kPages);
  ASSERT_EQ(plan.boxes.size(), 1u);
  ASSERT_FALSE(plan.boxes[0].scissored);
  size_t textured = 0;
  for (const Vertex& v : plan.vertices) {
    if (v.u == kUntextured) continue;
    ++textured;
    const double tx = v.u * kPages[0].w, ty = v.v * kPages[0].h;
    EXPECT_EQ(tx, std::round(tx));
    EXPECT_EQ(ty, std::round(ty));
    EXPECT_EQ(tx - 100, v.x - 40);
    EXPECT_EQ(ty - 200, v.y - 40);
    EXPECT_GE(v.x, 47);
    EXPECT_LE(v.x, 61);
    EXPECT_GE(v.y, 53);
    EXPECT_LE(v.y, 80);
  }
  EXPECT_EQ(textured, 6u);
}

TEST(RedrawPlan, DrawingStartsAtTheLastOpaqueRectangleOverTheBox) {
  // Three pieces over the box {50, 50, 70, 70}: a translucent rectangle under everything, the
  // piece of the case, and a small rectangle (or, in one case, another opaque cover) on top.
  constexpr uint8_t kUnder[4] = {1, 2, 3, 200};
  constexpr uint8_t kUnderOpaque[4] = {1, 2, 3, 255};
  constexpr uint8_t kNearly[4] = {90, 120, 150, 254};
  enum class Middle { kRect, kTextured, kLine };
  struct Case {
    const char* name;
    Viewport view;
    bool underOpaque;
    Middle middle;
    Box rect;  // the middle piece, in pixels
    const uint8_t* colour;
    bool topCovers;
    bool fromClear;
    size_t firstPiece;
    bool scissored;
  };
  const Case cases[] = {
      {"opaque rectangle over the box", kOneToOne, false, Middle::kRect, {40, 40, 80, 80}, kOpaque, false, false, 1,
       false},
      {"opaque rectangle on the box's edges", kOneToOne, false, Middle::kRect, {50, 50, 70, 70}, kOpaque, false, false,
       1, false},
      {"opaque at 2 px/unit", kDouble, false, Middle::kRect, {40, 40, 80, 80}, kOpaque, false, false, 1, false},
      {"the last of two covers", kOneToOne, false, Middle::kRect, {40, 40, 80, 80}, kOpaque, true, false, 2, false},
      {"the first piece covers", kOneToOne, true, Middle::kRect, {55, 55, 60, 60}, kOpaque, false, false, 0, false},
      {"opaque over part of it", kOneToOne, false, Middle::kRect, {40, 40, 65, 80}, kOpaque, false, true, 0, false},
      {"one pixel short", kOneToOne, false, Middle::kRect, {51, 50, 70, 70}, kOpaque, false, true, 0, false},
      {"translucent over it", kOneToOne, false, Middle::kRect, {40, 40, 80, 80}, kNearly, false, true, 0, false},
      {"textured opaque over it", kOneToOne, false, Middle::kTextured, {40, 40, 80, 80}, kOpaque, false, true, 0,
       false},
      {"opaque line over it", kOneToOne, false, Middle::kLine, {30, 30, 90, 90}, kOpaque, false, true, 0, true},
  };
  constexpr Box kBox{50, 50, 70, 70};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(c.view);
    scene.Rect(10, 10, 110, 110, c.underOpaque ? kUnderOpaque : kUnder);
    const Box& r = c.rect;
    switch (c.middle) {
      case Middle::kRect: scene.Rect(r.x0, r.y0, r.x1, r.y1, c.colour); break;
      case Middle::kTextured:
        scene.Sprite(r.x0, r.y0, r.x1, r.y1, 0, 0, static_cast<uint16_t>(r.x1 - r.x0),
                     static_cast<uint16_t>(r.y1 - r.y0), c.colour);
        break;
      case Middle::kLine: {
        const auto x0 = static_cast<float>(r.x0), y0 = static_cast<float>(r.y0);
        const auto x1 = static_cast<float>(r.x1), y1 = static_cast<float>(r.y1);
        scene.Line({{x0, x1, x0, x1}, {y0, y0, y1, y1}}, c.colour);
        break;
      }
    }
    if (c.topCovers) scene.Rect(45, 45, 75, 75, kOpaque);
    else scene.Rect(55, 55, 60, 60);
    const DrawList& f = scene.Finish();
    ASSERT_EQ(f.pieces.size(), 3u);
    RedrawPlanner planner;
    const Box changed[] = {kBox};
    const RedrawPlan& plan = planner.Plan(f, changed, kPages);
    ASSERT_EQ(plan.boxes.size(), 1u);
    const PlannedBox& pb = plan.boxes[0];
    EXPECT_EQ(pb.pieces, 3u);
    EXPECT_EQ(pb.fromClear, c.fromClear);
    EXPECT_EQ(pb.firstPiece, c.firstPiece);
    EXPECT_EQ(pb.scissored, c.scissored);
    ExpectConfinedInside(f, plan);
    ExpectClear(f, plan, pb);
    // The pieces below the one drawing starts at are not drawn (each piece is one quad).
    EXPECT_EQ(plan.vertices.size(), 6 * (c.fromClear ? 1 : 0) + 6 * (3 - c.firstPiece));
    if (c.firstPiece > 0) {
      for (const Vertex& v : plan.vertices) EXPECT_FALSE(v.r == kUnder[0] && v.g == kUnder[1] && v.b == kUnder[2]);
    }
  }
}

TEST(RedrawPlan, BatchesAtTwoScalesAreEachCutInTheirOwnUnits) {
  Scene scene(kOneToOne);
  scene.Sprite(40, 40, 80, 80, 100, 200, 140, 240);
  scene.Rect(50, 30, 70, 90);
  scene.SetView(kDouble);
  scene.Rect(60, 60, 100, 100);
  scene.Sprite(70, 10, 110, 50, 0, 0, 40, 40);  // 40 texels over 20 units: not one to a pixel
  const DrawList& f = scene.Finish();
  ASSERT_EQ(f.batches.size(), 2u);
  ASSERT_EQ(f.pieces.size(), 4u);
  RedrawPlanner planner;
  struct Case {
    const char* name;
    Box box;
    bool scissored;
    Box spansFirst, spansSecond;  // the pixels each batch's vertices span
  };
  const Case cases[] = {
      {"cut in both", {61, 55, 120, 120}, false, {61, 55, 80, 90}, {61, 60, 100, 100}},
      {"cut in the first, the second held", {20, 50, 105, 105}, false, {40, 50, 80, 90}, {60, 60, 100, 100}},
      {"crossing the scaled sprite", {90, 20, 120, 70}, true, {}, {60, 10, 110, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Box changed[] = {c.box};
    const RedrawPlan& plan = planner.Plan(f, changed, kPages);
    ASSERT_EQ(plan.boxes.size(), 1u);
    EXPECT_EQ(plan.boxes[0].scissored, c.scissored);
    ExpectConfinedInside(f, plan);
    std::vector<DrawRange> first, second;
    for (const DrawRange& r : RangesOf(plan, plan.boxes[0])) {
      if (r.batch == 0) first.push_back(r);
      if (r.batch == 1) second.push_back(r);
    }
    ExpectSpans(Spanned(f, plan, first, false), c.spansFirst);
    ExpectSpans(Spanned(f, plan, second, false), c.spansSecond);
  }
}

// The drawable is no multiple of the coarse map's cells; two batches of each blend mode.
const Viewport kWide{300, 200, 300, 200};

const DrawList& RecordBusyFrame(Scene& s) {
  s.Rect(0, 0, 300, 200, kOpaque, kBlendSolid);
  s.Rect(20, 20, 60, 45);
  s.Line({{30, 31, 119, 120}, {61, 59, 101, 99}});
  s.Text(100, 150, 5, 8, 14, 3);
  s.Sprite(140, 30, 200, 90, 0, 0, 60, 60, kWhite, kBlendSolid);
  s.Sprite(220, 120, 290, 190, 0, 0, 35, 35);
  s.Rect(250, 10, 290, 50, kOpaque);
  s.Line({{255, 257, 283, 285}, {17, 15, 45, 43}});  // its batch goes on after the opaque rectangle
  s.Rect(31, 95, 33, 97);
  s.Rect(63.5f, 127.5f, 64.5f, 128.5f);
  return s.Finish();
}

std::vector<Box> RandomBoxes(unsigned seed, int n) {
  std::mt19937 rng(seed);
  std::vector<Box> boxes;
  for (int i = 0; i < n; ++i) {
    const int x = static_cast<int>(rng() % 290), y = static_cast<int>(rng() % 190);
    const int w = 1 + static_cast<int>(rng() % 50), h = 1 + static_cast<int>(rng() % 40);
    boxes.push_back({x, y, std::min(x + w, 300), std::min(y + h, 200)});
  }
  return boxes;
}

TEST(RedrawPlan, OverlappingBoxesArePlannedApartAndKeepTheirPieces) {
  struct Case {
    const char* name;
    std::vector<Box> changed;
  };
  const Case cases[] = {
      // The join of the first two meets the third, which meets neither alone.
      {"a chain of overlaps", {{10, 10, 50, 50}, {40, 40, 90, 90}, {85, 0, 100, 20}}},
      {"nested and apart",
       {{200, 100, 230, 130}, {210, 110, 220, 120}, {130, 20, 160, 60}, {260, 20, 280, 40}, {95, 145, 120, 170}}},
      {"touching on an edge", {{20, 20, 40, 40}, {40, 20, 60, 40}, {20, 40, 60, 60}}},
      {"on the cells' edges", {{31, 95, 33, 97}, {63, 127, 65, 129}, {0, 0, 32, 32}, {288, 192, 300, 200}}},
      // Each only in the last cell, across and down, of the pieces it touches.
      {"in the drawable's last cell", {{288, 192, 300, 200}}},
      {"in a small piece's last cell", {{64, 128, 66, 130}}},
      // The second starts in the batch the first ends with: each keeps ranges of its own.
      {"scissored boxes in turn", {{200, 100, 230, 130}, {260, 20, 280, 40}}},
      {"seeded set 1", RandomBoxes(1, 12)},
      {"seeded set 2", RandomBoxes(2, 40)},
      {"seeded set 3", RandomBoxes(3, 6)},
  };
  Scene scene(kWide);
  const DrawList& f = RecordBusyFrame(scene);
  RedrawPlanner planner;  // one planner for every case: its scratch space carries over
  bool sawScissored = false, sawConfined = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RedrawPlan& plan = planner.Plan(f, c.changed, kPages);
    const std::vector<PlannedBox>& boxes = plan.boxes;
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t k = i + 1; k < boxes.size(); ++k)
        EXPECT_FALSE(boxes[i].box.Meets(boxes[k].box)) << Str(boxes[i].box) << " meets " << Str(boxes[k].box);
    // Every pixel of every changed box is in a planned box.
    std::vector<uint8_t> in(300 * 200, 0);
    for (const PlannedBox& pb : boxes)
      for (int y = pb.box.y0; y < pb.box.y1; ++y)
        for (int x = pb.box.x0; x < pb.box.x1; ++x) in[static_cast<size_t>(y) * 300 + x] = 1;
    for (const Box& b : c.changed)
      for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) ASSERT_TRUE(in[static_cast<size_t>(y) * 300 + x]) << Str(b) << " at " << x;
    // Each box draws every piece that touches it, from where its drawing starts.
    for (const PlannedBox& pb : boxes) {
      size_t touching = 0;
      for (const Piece& p : f.pieces) touching += p.box.Meets(pb.box);
      EXPECT_EQ(pb.pieces, touching) << Str(pb.box);
      EXPECT_LT(pb.firstPiece, std::max<size_t>(pb.pieces, 1));
      EXPECT_FALSE(pb.fromClear) << "the opaque background covers every box";
      sawScissored = sawScissored || pb.scissored;
      sawConfined = sawConfined || !pb.scissored;
    }
    ExpectConfinedInside(f, plan);
    // The ranges: the confined ones in batch order (no clears: nothing starts from one), then
    // each scissored box's own, back to back over all the vertices.
    size_t next = 0;
    for (size_t r = 0; r < plan.ranges.size(); ++r) {
      EXPECT_NE(plan.ranges[r].batch, kClearRange);
      EXPECT_LT(plan.ranges[r].batch, f.batches.size());
      EXPECT_EQ(plan.ranges[r].first, next);
      next += plan.ranges[r].count;
      if (r > 0 && r < plan.confinedEnd) {
        EXPECT_LT(plan.ranges[r - 1].batch, plan.ranges[r].batch);
      }
    }
    EXPECT_EQ(next, plan.vertices.size());
    size_t own = plan.confinedEnd;
    for (const PlannedBox& pb : boxes) {
      if (!pb.scissored) continue;
      EXPECT_EQ(pb.firstRange, own);
      EXPECT_LT(pb.firstRange, pb.endRange);
      own = pb.endRange;
    }
    EXPECT_EQ(own, plan.ranges.size());
  }
  EXPECT_TRUE(sawScissored);
  EXPECT_TRUE(sawConfined);
}

}  // namespace
}  // namespace tarvolis::render
