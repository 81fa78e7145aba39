// Planning the redraw of changed boxes: which pieces each box draws, cut to it or scissored.
#include "platform/redraw_plan.h"

#include <algorithm>
#include <cmath>

#include "platform/box_merge.h"
#include "platform/frame_compare.h"

namespace tarvolis::render {
namespace {

// What the clear leaves: opaque black.
constexpr uint8_t kClearColour[4] = {0, 0, 0, 255};

// Side of the cells of the coarse map that finds the pieces near any box.
constexpr int kCell = 32;

// Lists, for each box, the frame's pieces that touch it, in drawing order.
void FindPiecesOfBoxes(const DrawList& f, const std::vector<Box>& boxes, std::vector<std::vector<uint32_t>>& boxPieces,
                       std::vector<int>& cellSums) {
  boxPieces.resize(boxes.size());
  for (auto& list : boxPieces) list.clear();
  // Summed counts of the cells that boxes cover: a piece whose cells hold none is skipped at once.
  const int cw = (f.drawableW + kCell - 1) / kCell + 1, ch = (f.drawableH + kCell - 1) / kCell + 1;
  cellSums.assign(static_cast<size_t>(cw) * ch, 0);
  const auto at = [&](int cx, int cy) -> int& { return cellSums[static_cast<size_t>(cy) * cw + cx]; };
  for (const Box& b : boxes)
    for (int cy = b.y0 / kCell; cy <= (b.y1 - 1) / kCell; ++cy)
      for (int cx = b.x0 / kCell; cx <= (b.x1 - 1) / kCell; ++cx) at(cx + 1, cy + 1) = 1;
  for (int cy = 1; cy < ch; ++cy)
    for (int cx = 1; cx < cw; ++cx) at(cx, cy) += at(cx - 1, cy) + at(cx, cy - 1) - at(cx - 1, cy - 1);
  for (size_t pi = 0; pi < f.pieces.size(); ++pi) {
    const Box& p = f.pieces[pi].box;
    if (p.Empty()) continue;
    const int cx0 = p.x0 / kCell, cy0 = p.y0 / kCell, cx1 = (p.x1 - 1) / kCell + 1, cy1 = (p.y1 - 1) / kCell + 1;
    if (at(cx1, cy1) - at(cx0, cy1) - at(cx1, cy0) + at(cx0, cy0) == 0) continue;
    for (size_t bi = 0; bi < boxes.size(); ++bi)
      if (p.Meets(boxes[bi])) boxPieces[bi].push_back(static_cast<uint32_t>(pi));
  }
}

// A sprite that shows its texels one to a pixel, on whole pixels of a drawable as large as the
// logical size, cut to the box: the cut corners fall on whole texels, so every pixel left samples
// the texel it sampled before. False for any other sprite.
bool AddClippedSprite(std::vector<Vertex>& out, const Viewport& view, PageSize page, const SpriteQuad& q,
                      const Box& box, const uint8_t colour[4]) {
  if (!view.OneUnitPerPixel()) return false;
  const auto whole = [](float v) { return v == std::floor(v) && std::fabs(v) < 65536.0f; };
  if (!whole(q.x0) || !whole(q.y0) || !whole(q.x1) || !whole(q.y1) || !(q.x0 < q.x1) || !(q.y0 < q.y1)) return false;
  if (q.tx1 - q.tx0 != static_cast<int>(q.x1 - q.x0) || q.ty1 - q.ty0 != static_cast<int>(q.y1 - q.y0)) return false;
  const int x0 = static_cast<int>(q.x0), y0 = static_cast<int>(q.y0);
  const Box cut{std::max(x0, box.x0), std::max(y0, box.y0), std::min(static_cast<int>(q.x1), box.x1),
                std::min(static_cast<int>(q.y1), box.y1)};
  if (cut.Empty()) return true;
  AddQuadTriangles(out, BoxCorners(cut),
                   TexelsToTexture(page, q.tx0 + (cut.x0 - x0), q.ty0 + (cut.y0 - y0), q.tx0 + (cut.x1 - x0),
                                   q.ty0 + (cut.y1 - y0)),
                   colour);
  return true;
}

// Adds the vertices [first, end) of a box's drawing to its ranges, from `mark` on: joined to the
// last one when it has the same batch.
void AddToRanges(std::vector<DrawRange>& ranges, size_t mark, uint32_t batch, size_t first, size_t end) {
  if (ranges.size() > mark && ranges.back().batch == batch) ranges.back().count += end - first;
  else ranges.push_back({batch, first, end - first});
}

}  // namespace

bool CoversBox(const DrawList& f, const Piece& p, const Box& box) {
  if (p.isRun) return false;
  const Quad& q = f.quads[p.index];
  if (!IsUntextured(q) || q.colour[3] != 255) return false;
  return CoversPixels(f.batches[p.batch].view, q.shape.x0, q.shape.y0, q.shape.x1, q.shape.y1, box);
}

bool AddConfinedTriangles(std::vector<Vertex>& out, PageSize page, const DrawList& f, const Piece& p, const Box& box) {
  if (box.Holds(p.box)) {
    AddPieceTriangles(out, page, f, p);
    return true;
  }
  const Batch& b = f.batches[p.batch];
  if (p.isRun) {
    // A run's sprites are taken one by one, those that miss the box left out.
    const std::span<const SpriteQuad> sprites = ItemSprites(f, p.index);
    for (const SpriteQuad& q : sprites) {
      const Box reach = PixelReach(b.view, q.x0, q.y0, q.x1, q.y1);
      if (reach.Meets(box) && !box.Holds(reach)) return false;
    }
    const uint8_t* colour = f.items[p.index].colour;
    for (const SpriteQuad& q : sprites)
      if (PixelReach(b.view, q.x0, q.y0, q.x1, q.y1).Meets(box)) AddSpriteTriangles(out, page, {&q, 1}, colour);
    return true;
  }
  const Quad& q = f.quads[p.index];
  if (IsSlantedLine(q) || !b.view.Scaled()) return false;
  if (!IsUntextured(q)) return AddClippedSprite(out, b.view, page, q.shape, box, q.colour);
  // An untextured rectangle is cut to the box (its edges in the batch's logical units), which
  // leaves the pixels inside it as they were (their centres lie inside both or neither) and
  // touches no other.
  const double ux = b.view.UnitsPerPixelX(), uy = b.view.UnitsPerPixelY();
  const SpriteQuad& s = q.shape;
  const float left = std::max(std::min(s.x0, s.x1), static_cast<float>(box.x0 * ux));
  const float right = std::min(std::max(s.x0, s.x1), static_cast<float>(box.x1 * ux));
  const float top = std::max(std::min(s.y0, s.y1), static_cast<float>(box.y0 * uy));
  const float bottom = std::min(std::max(s.y0, s.y1), static_cast<float>(box.y1 * uy));
  if (!(left < right && top < bottom)) return true;
  AddQuadTriangles(out, RectCorners(left, top, right, bottom), TexRect{}, q.colour);
  return true;
}

const RedrawPlan& RedrawPlanner::Plan(const DrawList& f, std::span<const Box> changed, std::span<const PageSize> pages) {
  RedrawPlan& plan = plan_;
  plan.boxes.clear();
  plan.vertices.clear();
  plan.ranges.clear();
  boxes_.assign(changed.begin(), changed.end());
  SeparateBoxes(boxes_);
  FindPiecesOfBoxes(f, boxes_, boxPieces_, cellSums_);
  byBatch_.resize(f.batches.size() + 1);
  for (auto& v : byBatch_) v.clear();
  const auto pageOf = [&](const Piece& p) { return pages[static_cast<size_t>(f.batches[p.batch].page)]; };

  for (size_t bi = 0; bi < boxes_.size(); ++bi) {
    const Box& box = boxes_[bi];
    const std::vector<uint32_t>& pieces = boxPieces_[bi];
    PlannedBox planned;
    planned.box = box;
    planned.pieces = pieces.size();
    // Drawing starts at the last piece that covers everything below it in the box.
    size_t start = pieces.size();
    while (start > 0 && !CoversBox(f, f.pieces[pieces[start - 1]], box)) --start;
    planned.fromClear = start == 0;
    planned.firstPiece = start == 0 ? 0 : start - 1;
    // The box's triangles, added to their batches only once all of them are confined.
    boxRanges_.clear();
    boxVertices_.clear();
    bool confined = true;
    for (size_t k = planned.firstPiece; k < pieces.size() && confined; ++k) {
      const Piece& p = f.pieces[pieces[k]];
      const size_t first = boxVertices_.size();
      confined = AddConfinedTriangles(boxVertices_, pageOf(p), f, p, box);
      AddToRanges(boxRanges_, 0, p.batch, first, boxVertices_.size());
    }
    if (confined) {
      if (planned.fromClear) AddBoxTriangles(byBatch_.back(), box, kClearColour);
      for (const DrawRange& r : boxRanges_) {
        const auto from = boxVertices_.begin() + static_cast<std::ptrdiff_t>(r.first);
        byBatch_[r.batch].insert(byBatch_[r.batch].end(), from, from + static_cast<std::ptrdiff_t>(r.count));
      }
    } else {
      planned.scissored = true;
    }
    plan.boxes.push_back(planned);
  }

  // The confined triangles first (the clears, then each batch), then each scissored box's.
  const auto addRange = [&](uint32_t batch, const std::vector<Vertex>& v) {
    if (v.empty()) return;
    plan.ranges.push_back({batch, plan.vertices.size(), v.size()});
    plan.vertices.insert(plan.vertices.end(), v.begin(), v.end());
  };
  addRange(kClearRange, byBatch_.back());
  for (size_t bt = 0; bt < f.batches.size(); ++bt) addRange(static_cast<uint32_t>(bt), byBatch_[bt]);
  plan.confinedEnd = plan.ranges.size();
  for (size_t bi = 0; bi < plan.boxes.size(); ++bi) {
    PlannedBox& planned = plan.boxes[bi];
    if (!planned.scissored) continue;
    planned.firstRange = plan.ranges.size();
    if (planned.fromClear) {
      const size_t first = plan.vertices.size();
      AddBoxTriangles(plan.vertices, planned.box, kClearColour);
      AddToRanges(plan.ranges, planned.firstRange, kClearRange, first, plan.vertices.size());
    }
    const std::vector<uint32_t>& pieces = boxPieces_[bi];
    for (size_t k = planned.firstPiece; k < pieces.size(); ++k) {
      const Piece& p = f.pieces[pieces[k]];
      const size_t first = plan.vertices.size();
      AddPieceTriangles(plan.vertices, pageOf(p), f, p);
      AddToRanges(plan.ranges, planned.firstRange, p.batch, first, plan.vertices.size());
    }
    planned.endRange = plan.ranges.size();
  }
  return plan;
}

}  // namespace tarvolis::render
