// The third step of a frame that differs from the one on screen: the plan that draws it again
// inside its changed boxes only. Each box is drawn from the clear colour (or from the last opaque
// rectangle that covers it) with every piece that touches it in the frame's order. Inside the box
// that gives the pixels of the whole frame; outside it the target keeps the frame on screen.
// Boxes that overlap are joined first, so each one's pixels depend on its own drawing alone: the
// boxes whose pieces can be cut to them exactly on the CPU are drawn all at once, one draw per
// batch of the frame; the others one by one under a scissor. Plain data: no GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/frame_record.h"
#include "platform/frame_vertices.h"

namespace tarvolis::render {

// The batch value of a range drawn with the clears' state: untextured, without blending, in
// pixel units.
constexpr uint32_t kClearRange = UINT32_MAX;

// Vertices drawn with one batch's state (or the clears').
struct DrawRange {
  uint32_t batch = 0;
  size_t first = 0, count = 0;  // of RedrawPlan::vertices
};

// How one box is drawn.
struct PlannedBox {
  Box box;
  bool scissored = false;  // drawn alone under a scissor; else its pieces are cut to it
  bool fromClear = false;  // starts from the clear colour; else from an opaque rectangle over it
  size_t firstPiece = 0;   // of the pieces that touch it (in the frame's order), the first drawn
  size_t pieces = 0;       // how many touch it
  // Scissored boxes: their ranges [firstRange, endRange) of RedrawPlan::ranges.
  size_t firstRange = 0, endRange = 0;
};

struct RedrawPlan {
  std::vector<PlannedBox> boxes;  // do not overlap one another
  std::vector<Vertex> vertices;
  // The confined ranges [0, confinedEnd): the clears first, then one per batch in the frame's
  // order; after them each scissored box's own.
  std::vector<DrawRange> ranges;
  size_t confinedEnd = 0;
};

// Makes plans, keeping its scratch space from one frame to the next.
class RedrawPlanner {
 public:
  // The plan for the frame (its pieces made) inside the changed boxes; `pages` gives the size of
  // each atlas page its batches draw from.
  const RedrawPlan& Plan(const DrawList& f, std::span<const Box> changed, std::span<const PageSize> pages);

 private:
  RedrawPlan plan_;
  std::vector<Box> boxes_;
  std::vector<std::vector<uint32_t>> boxPieces_;  // the frame's pieces touching each box
  std::vector<int> cellSums_;                     // coarse map of the boxes
  std::vector<DrawRange> boxRanges_;              // one box's confined ranges
  std::vector<Vertex> boxVertices_;               // one box's confined triangles
  std::vector<std::vector<Vertex>> byBatch_;      // confined triangles of each batch, the clears last
};

// True when the piece leaves every pixel of the box in its own colour whatever lay below: an
// opaque untextured rectangle covering it. Blending it (source alpha 1, or no blending) gives its
// colour and alpha 1 exactly, so the clear and the pieces before it need not be drawn there.
bool CoversBox(const DrawList& f, const Piece& p, const Box& box);

// Adds the piece's triangles confined to the box without a scissor, to `out`; false (out as it
// may be then) when that cannot be done exactly: a slanted line, or a run's sprite or a textured
// quad not shown one texel to a pixel, that reaches past the box.
bool AddConfinedTriangles(std::vector<Vertex>& out, PageSize page, const DrawList& f, const Piece& p, const Box& box);

}  // namespace tarvolis::render
