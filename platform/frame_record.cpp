// Frames as data: slanted lines' corners, the comparison of two frames, the recorder.
#include "platform/frame_record.h"

#include <algorithm>
#include <cstring>

namespace tarvolis::render {
namespace {

// Records drawing as items over shared arrays and cuts the items into batches by page and blend
// mode. The open batch is only a start index, so its items reach the batch list when CloseBatch
// runs, which must also happen after the last item of a frame. Run sprites and run bounds stay
// parallel to the items, so whatever adds an item adds to all three. Comparison is by raw bytes,
// so unused bytes must be filled alike.
template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

// An axis with a missing size keeps PixelSnap's default factor, which also avoids dividing by a
// zero logical size.
PixelSnap SnapFor(const Viewport& v) {
  PixelSnap snap;
  if (v.logicalW > 0 && v.drawableW > 0) snap.kx = v.PixelsPerUnitX();
  if (v.logicalH > 0 && v.drawableH > 0) snap.ky = v.PixelsPerUnitY();
  return snap;
}

Corners RectCorners(float x0, float y0, float x1, float y1) { return {{x0, x1, x0, x1}, {y0, y0, y1, y1}}; }

Corners BoxCorners(const Box& b) {
  return RectCorners(static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                     static_cast<float>(b.y1));
}

// q[1] is read only for two entries, so a rectangle may be the last quad of the list.
Corners PieceCorners(const Quad* q, uint32_t entries) {
  const SpriteQuad& a = q[0].shape;
  if (entries < 2) return RectCorners(a.x0, a.y0, a.x1, a.y1);
  const SpriteQuad& b = q[1].shape;
  return {{a.x0, a.x1, b.x0, b.x1}, {a.y0, a.y1, b.y0, b.y1}};
}

void SetSlantedLine(Quad pair[2], const Corners& c) {
  SpriteQuad& a = pair[0].shape;
  SpriteQuad& b = pair[1].shape;
  a.x0 = c.x[0], a.y0 = c.y[0], a.x1 = c.x[1], a.y1 = c.y[1];
  b.x0 = c.x[2], b.y0 = c.y[2], b.x1 = c.x[3], b.y1 = c.y[3];
  a.tx0 = kLineFirstHalf;
  b.tx0 = kLineSecondHalf;
}

Box Union(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

void DrawList::Reset() {
  cleared = false;
  batches.clear();
  items.clear();
  runSprites.clear();
  runBounds.clear();
  quads.clear();
  pieces.clear();
}

// Run pointers and bounds are left out because the run id inside each item stands for them; the
// pieces are derived data.
bool SameDrawing(const DrawList& a, const DrawList& b) {
  return a.cleared == b.cleared && a.drawableW == b.drawableW && a.drawableH == b.drawableH &&
         a.batches == b.batches && SameBytes(a.items, b.items) && SameBytes(a.quads, b.quads);
}

void FrameRecorder::Restart() {
  frame_.Reset();
  first_ = 0;
}

void FrameRecorder::Forget() {
  Restart();
  page_ = blend_ = -1;
}

// Items recorded while no page is set get no batch, yet first_ still moves past them, so they
// cannot slip into the next one.
void FrameRecorder::CloseBatch(const Viewport& view) {
  const size_t end = frame_.items.size();
  if (end > first_ && page_ >= 0) frame_.batches.push_back(Batch{page_, blend_, view, first_, end - first_});
  first_ = end;
}

// The old batch is closed before page_ and blend_ change, since CloseBatch stores those values.
// With page 2 open, an untextured quad of the same blend resolves to page 2 and splits nothing. A
// changed viewport is not noticed here: the caller has to close the batch.
void FrameRecorder::OpenBatch(int page, int blend, int fallbackPage, const Viewport& view) {
  if (page < 0) page = page_ >= 0 ? page_ : fallbackPage;
  if (page != page_ || blend != blend_) {
    CloseBatch(view);
    page_ = page;
    blend_ = blend;
  }
}

// The returned pointer goes into a vector and holds only until more quads are added. The corners
// and texels start at zero for the caller to fill.
Quad* FrameRecorder::NewQuads(uint32_t n, const uint8_t colour[4]) {
  DrawList& f = frame_;
  const size_t at = f.quads.size();
  Quad q{};
  std::memcpy(q.colour, colour, sizeof q.colour);
  f.quads.insert(f.quads.end(), n, q);
  // Quads of the open batch that follow one another make one item.
  if (f.items.size() > first_ && f.items.back().run == 0 && size_t{f.items.back().first} + f.items.back().count == at) {
    // An item with first 4 and count 3 ends at 7, so a quad added at 7 makes its count 4. A run in
    // between, or a newly started batch, forces a new item, which keeps the drawing order.
    f.items.back().count += n;
  } else {
    Item item;
    item.first = static_cast<uint32_t>(at);
    item.count = n;
    f.items.push_back(item);
    f.runSprites.push_back(nullptr);
    f.runBounds.push_back({0, 0, 0, 0});
  }
  return &f.quads[at];
}

// Only a pointer to the sprites is kept, so the run's storage must outlive the drawing of the
// frame. The id must not be 0, which marks the frame's own quads.
void FrameRecorder::AddRun(const SpriteRun& run, const uint8_t colour[4]) {
  Item item;
  item.run = run.id();
  item.count = static_cast<uint32_t>(run.quads().size());
  std::memcpy(item.colour, colour, sizeof item.colour);
  frame_.items.push_back(item);
  frame_.runSprites.push_back(run.quads().data());
  const float* b = run.bounds();
  frame_.runBounds.push_back({b[0], b[1], b[2], b[3]});
}

}  // namespace tarvolis::render
