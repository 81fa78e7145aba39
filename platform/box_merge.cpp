// Joining changed boxes.
#include "platform/box_merge.h"

#include <algorithm>

namespace tarvolis::render {

// Shrinks a box list by replacing pairs with their union, and turns the result into bottom-up
// rectangles. MergeBoxes lets each box absorb earlier ones while that pays, then joins the
// cheapest pair until the count fits; BoxesToPresent flips what it leaves. SeparateBoxes goes by
// overlap, not cost. The last box fills a removed one's place, so order is not kept.
void MergeBoxes(std::vector<Box>& boxes, int64_t boxCost, size_t maxBoxes) {
  maxBoxes = std::max<size_t>(maxBoxes, 1);
  std::vector<Box> merged;
  merged.reserve(boxes.size());
  for (Box box : boxes) {
    if (box.Empty()) continue;
    for (size_t k = 0; k < merged.size();) {
      const Box u = Union(merged[k], box);
      if (u.Area() <= merged[k].Area() + box.Area() + boxCost) {
        box = u;
        merged[k] = merged.back();
        merged.pop_back();
        k = 0;  // the larger box may now join one passed over
      } else {
        ++k;
      }
    }
    merged.push_back(box);
  }
  while (merged.size() > maxBoxes) {
    size_t bestA = 0, bestB = 1;
    int64_t bestCost = INT64_MAX;
    for (size_t p = 0; p < merged.size(); ++p)
      for (size_t q = p + 1; q < merged.size(); ++q) {
        const int64_t cost = Union(merged[p], merged[q]).Area() - merged[p].Area() - merged[q].Area();
        if (cost < bestCost) bestCost = cost, bestA = p, bestB = q;
      }
    merged[bestA] = Union(merged[bestA], merged[bestB]);
    merged[bestB] = merged.back();
    merged.pop_back();
  }
  boxes.swap(merged);
}

void SeparateBoxes(std::vector<Box>& boxes) {
  for (size_t i = 0; i < boxes.size();) {
    bool joined = false;
    for (size_t k = i + 1; k < boxes.size(); ++k) {
      if (!boxes[i].Meets(boxes[k])) continue;
      boxes[i] = Union(boxes[i], boxes[k]);
      boxes[k] = boxes.back();
      boxes.pop_back();
      joined = true;
      break;
    }
    // The grown box may now meet one already passed, so the scan restarts; each join removes a
    // box, so this ends.
    if (joined) i = 0;
    else ++i;
  }
}

std::vector<PixelBox> BoxesToPresent(std::vector<Box> boxes, int drawableH) {
  MergeBoxes(boxes, kPresentBoxCost, kMaxPresentBoxes);
  std::vector<PixelBox> out;
  out.reserve(boxes.size());
  // The top edge y1 becomes the offset from the bottom: y 10 to 30 in a drawable 100 high gives
  // 70, height 20.
  for (const Box& b : boxes) out.push_back({b.x0, drawableH - b.y1, b.x1 - b.x0, b.y1 - b.y0});
  return out;
}

}  // namespace tarvolis::render
