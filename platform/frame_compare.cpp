// Pieces of a frame, the pixels each reaches, and the boxes where two frames differ.
#include "platform/frame_compare.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvolis::render {
namespace {

// Pixels of rounding a vertex may take: a pixel counts as reached when its centre lies within
// this much outside a corner, and as covered only when it lies this much inside.
constexpr double kVertexMargin = 1.0 / 16;

// The pixels [first, end) of one axis whose centres i + 0.5 lie within [lo, hi] pixels, widened by
// `margin` (negative: narrowed).
struct PixelSpan {
  double first, end;
};
PixelSpan SpanOf(double lo, double hi, double margin) {
  return {std::ceil(lo - margin - 0.5), std::floor(hi + margin - 0.5) + 1};
}

// The spans of a rectangle of logical units (any two opposite corners) on both axes of a scaled
// viewport.
struct PixelSpans {
  PixelSpan x, y;
};
PixelSpans SpansOf(const Viewport& v, float x0, float y0, float x1, float y1, double margin) {
  const double kx = v.PixelsPerUnitX(), ky = v.PixelsPerUnitY();
  return {SpanOf(std::min(x0, x1) * kx, std::max(x0, x1) * kx, margin),
          SpanOf(std::min(y0, y1) * ky, std::max(y0, y1) * ky, margin)};
}

}  // namespace

Box PixelReach(const Viewport& v, float x0, float y0, float x1, float y1) {
  const Box whole{0, 0, v.drawableW, v.drawableH};
  if (!v.Scaled()) return whole;
  const auto [x, y] = SpansOf(v, x0, y0, x1, y1, kVertexMargin);
  if (!(std::isfinite(x.first) && std::isfinite(x.end) && std::isfinite(y.first) && std::isfinite(y.end))) return whole;
  const auto clampTo = [](double p, int limit) { return static_cast<int>(std::clamp(p, 0.0, static_cast<double>(limit))); };
  return {clampTo(x.first, v.drawableW), clampTo(y.first, v.drawableH), clampTo(x.end, v.drawableW),
          clampTo(y.end, v.drawableH)};
}

bool CoversPixels(const Viewport& v, float x0, float y0, float x1, float y1, const Box& box) {
  if (!v.Scaled()) return false;
  const auto [x, y] = SpansOf(v, x0, y0, x1, y1, -kVertexMargin);
  return x.first <= box.x0 && x.end >= box.x1 && y.first <= box.y0 && y.end >= box.y1;
}

void MakePieces(DrawList& f) {
  f.pieces.clear();
  for (size_t bi = 0; bi < f.batches.size(); ++bi) {
    const Batch& b = f.batches[bi];
    for (size_t i = b.first; i < b.first + b.count; ++i) {
      const Item& item = f.items[i];
      if (item.run != 0) {
        const auto& r = f.runBounds[i];
        f.pieces.push_back({static_cast<uint32_t>(bi), static_cast<uint32_t>(i), true, PixelReach(b.view, r[0], r[1], r[2], r[3])});
        continue;
      }
      const size_t end = size_t{item.first} + item.count;
      for (size_t k = item.first; k < end; ++k) {
        const uint32_t entries = PieceEntries(f.quads.data(), k, end);
        if (entries == 0) continue;
        // A slanted line reaches the pixels of both its entries' corners.
        Box box;
        for (uint32_t e = 0; e < entries; ++e) {
          const SpriteQuad& q = f.quads[k + e].shape;
          const Box reach = PixelReach(b.view, q.x0, q.y0, q.x1, q.y1);
          box = e == 0 ? reach : Union(box, reach);
        }
        f.pieces.push_back({static_cast<uint32_t>(bi), static_cast<uint32_t>(k), false, box});
      }
    }
  }
}

bool SamePiece(const DrawList& fa, const Piece& a, const DrawList& fb, const Piece& b) {
  if (a.isRun != b.isRun || !(a.box == b.box)) return false;
  if (!fa.batches[a.batch].SameState(fb.batches[b.batch])) return false;
  if (a.isRun) return std::memcmp(&fa.items[a.index], &fb.items[b.index], sizeof(Item)) == 0;
  const Quad& qa = fa.quads[a.index];
  const size_t n = IsSlantedLine(qa) ? 2 : 1;  // a line's pieces always hold both entries
  return std::memcmp(&qa, &fb.quads[b.index], n * sizeof(Quad)) == 0;
}

void AddChangedBoxes(const DrawList& before, const DrawList& now, std::vector<Box>& changed) {
  const std::vector<Piece>& a = before.pieces;
  const std::vector<Piece>& b = now.pieces;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (SamePiece(before, a[i], now, b[j])) {
      ++i, ++j;
      continue;
    }
    size_t added = 0, dropped = 0;
    for (size_t k = 1; k <= kPieceLookAhead && !added && !dropped; ++k) {
      if (j + k < b.size() && SamePiece(before, a[i], now, b[j + k])) added = k;
      else if (i + k < a.size() && SamePiece(before, a[i + k], now, b[j])) dropped = k;
    }
    if (added) {
      for (; added > 0; --added) changed.push_back(b[j++].box);
    } else if (dropped) {
      for (; dropped > 0; --dropped) changed.push_back(a[i++].box);
    } else {
      changed.push_back(a[i++].box);
      changed.push_back(b[j++].box);
    }
  }
  for (; i < a.size(); ++i) changed.push_back(a[i].box);
  for (; j < b.size(); ++j) changed.push_back(b[j].box);
}

}  // namespace tarvolis::render
