// The first step of a frame: what it draws, recorded as data. Batches of quads and sprite runs,
// each batch drawn from one atlas page with one blend mode at one size; two frames are compared
// byte for byte. Plain data and the recorder that fills it: no GL, no global state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render_backend.h"

namespace tarvolis::render {

// Logical units and the drawable's pixels a batch is drawn at.
struct Viewport {
  int logicalW = 0, logicalH = 0;
  int drawableW = 0, drawableH = 0;
  bool operator==(const Viewport&) const = default;
  // Both sizes known: the scale below means something.
  bool Scaled() const { return logicalW > 0 && logicalH > 0 && drawableW > 0 && drawableH > 0; }
  // Physical pixels per logical unit on each axis, and the other way round (only when Scaled).
  double PixelsPerUnitX() const { return static_cast<double>(drawableW) / logicalW; }
  double PixelsPerUnitY() const { return static_cast<double>(drawableH) / logicalH; }
  double UnitsPerPixelX() const { return static_cast<double>(logicalW) / drawableW; }
  double UnitsPerPixelY() const { return static_cast<double>(logicalH) / drawableH; }
  bool OneUnitPerPixel() const { return logicalW == drawableW && logicalH == drawableH; }
};

// The snap of logical coordinates to pixel boundaries on each axis that has both sizes.
PixelSnap SnapFor(const Viewport& v);

// A quad as a frame records it: a sprite's corners and texels, and its colour. Texture
// coordinates are worked out when it is drawn (pages stay within GL's texture size limit, so 16
// bits hold the texels). An untextured quad and a slanted line say so in the texel field tx0; a
// slanted line takes two entries that hold its four corners.
struct Quad {
  SpriteQuad shape;
  uint8_t colour[4];
};
static_assert(sizeof(Quad) == 28, "frames are compared byte for byte");
constexpr uint16_t kNoTexels = 0xffff;  // an untextured quad: drawn in its colour alone
// The texel field tx0 of a slanted line's two entries: corners 0 and 1 in the first, 2 and 3 in
// the next. Read and written only by the functions below.
constexpr uint16_t kLineFirstHalf = 0xfffe;
constexpr uint16_t kLineSecondHalf = 0xfffd;

// Entries of the frame's own quads from `at` to `end` that make the next piece: 1 for a rectangle
// or a sprite, 2 for a slanted line, 0 for the second half of a line (drawn with its first half)
// and for a first half with no second one before `end` (it draws nothing).
inline uint32_t PieceEntries(const Quad* quads, size_t at, size_t end) {
  const uint16_t tag = quads[at].shape.tx0;
  if (tag == kLineSecondHalf) return 0;
  if (tag == kLineFirstHalf) return at + 1 < end ? 2 : 0;
  return 1;
}
inline bool IsSlantedLine(const Quad& first) { return first.shape.tx0 == kLineFirstHalf; }
inline bool IsUntextured(const Quad& q) { return q.shape.tx0 == kNoTexels; }

// The corners of a piece, 0-1-2-3 as its triangles take them (0 top-left, 1 top-right, 2
// bottom-left, 3 bottom-right for a rectangle).
struct Corners {
  float x[4], y[4];
};
Corners RectCorners(float x0, float y0, float x1, float y1);
// The corners of the piece that starts at q and takes `entries` entries (1 or 2).
Corners PieceCorners(const Quad* q, uint32_t entries);
// Writes a slanted line's four corners into its two entries.
void SetSlantedLine(Quad pair[2], const Corners& c);

// A piece of a batch: quads of the frame's own list, or a sprite run drawn in one colour.
struct Item {
  uint64_t run = 0;               // the run's id; 0 for the frame's own quads
  uint32_t first = 0, count = 0;  // the frame's own quads: a range of DrawList::quads; a run: 0, its size
  uint8_t colour[4] = {0, 0, 0, 0};  // a run's colour
  uint32_t unused = 0;
};
static_assert(sizeof(Item) == 24, "frames are compared byte for byte");

// Items drawn from one page with one blend mode at one viewport.
struct Batch {
  int page = -1;
  int blend = 0;  // kBlendSolid or kBlendAlpha (draw.h)
  Viewport view;
  size_t first = 0, count = 0;  // range of DrawList::items
  bool operator==(const Batch&) const = default;
  // Drawn with the same state as o (its items aside).
  bool SameState(const Batch& o) const { return page == o.page && blend == o.blend && view == o.view; }
};

// A rectangle of the drawable in pixels, rows from the top: [x0, x1) x [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Box&) const = default;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int64_t Area() const { return Empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
  bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool Holds(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
};
Box Union(const Box& a, const Box& b);
// The corners of a box's pixels, in pixel units.
Corners BoxCorners(const Box& b);

// One thing a frame draws, with the pixels it may touch: a run's item, or a quad of the frame's
// own (a slanted line: its first entry).
struct Piece {
  uint32_t batch = 0;
  uint32_t index = 0;  // the run's item, or the quad
  bool isRun = false;
  Box box;
};

// Everything a frame draws, in order. Atlas slots are never reused and a run id names sprites
// that never change, so two equal lists make equal pixels.
struct DrawList {
  bool cleared = false;  // began with ClearScreen; else it draws over the previous back buffer
  int drawableW = 0, drawableH = 0;
  std::vector<Batch> batches;
  std::vector<Item> items;
  // Each item's run's sprites (nullptr for the frame's own quads); used only while the frame is
  // drawn.
  std::vector<const SpriteQuad*> runSprites;
  std::vector<std::array<float, 4>> runBounds;  // each item's run's bounds (logical units)
  std::vector<Quad> quads;
  // Its pieces, worked out when it is compared (frame_compare.h).
  std::vector<Piece> pieces;

  void Reset();
};

// Runs are compared by id.
bool SameDrawing(const DrawList& a, const DrawList& b);

// Records a frame into its list: consecutive quads and runs of one page and blend mode join one
// batch, which ends when the page, the blend mode or the viewport changes.
class FrameRecorder {
 public:
  DrawList& frame() { return frame_; }
  const DrawList& frame() const { return frame_; }
  // Starts an empty frame; the open batch's page and blend stay, so the next quad of the same
  // kind joins a new batch as before.
  void Restart();
  // A new context: no batch is open.
  void Forget();
  // Ends the open batch at the viewport it was drawn at.
  void CloseBatch(const Viewport& view);
  // Readies the open batch for drawing from `page` with `blend`; an untextured quad (page -1)
  // joins whatever page the batch draws from, else `fallbackPage`.
  void OpenBatch(int page, int blend, int fallbackPage, const Viewport& view);
  // Adds n quads in the colour to the open batch (a slanted line takes two); the first of them.
  Quad* NewQuads(uint32_t n, const uint8_t colour[4]);
  // Adds the run in the colour to the open batch.
  void AddRun(const SpriteRun& run, const uint8_t colour[4]);

 private:
  DrawList frame_;
  int page_ = -1, blend_ = -1;
  size_t first_ = 0;  // the open batch: items from here on
};

}  // namespace tarvolis::render
