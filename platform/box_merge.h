// Changed boxes joined into fewer: for drawing (joined only where that costs next to nothing),
// for presenting (a few large ones), and into boxes that do not overlap. Plain functions: no GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/frame_record.h"

namespace tarvolis::render {

// Software GL spends most on the pixels and tiles it shades: boxes are drawn apart unless
// joining them costs next to nothing, and only very many are joined.
constexpr int64_t kDrawBoxCost = 16 * 16;  // pixels that one more box costs to draw
constexpr size_t kMaxDrawBoxes = 128;
// A copy to the window costs a flush and a request to the display server, a pixel more costs a
// few bytes copied: presented boxes are joined freely.
constexpr int64_t kPresentBoxCost = 320 * 320;
constexpr size_t kMaxPresentBoxes = 4;

// Joins boxes where one box costs less than two (a box costing boxCost pixels), then the ones
// that join at the least cost until at most maxBoxes (at least 1) are left. Empty boxes go.
// Every pixel of the boxes given stays in a box.
void MergeBoxes(std::vector<Box>& boxes, int64_t boxCost, size_t maxBoxes);

// Joins boxes that overlap until none does: boxes drawn apart from one another, in any order,
// then leave every pixel as the frame draws it.
void SeparateBoxes(std::vector<Box>& boxes);

// The boxes joined for presenting, as the window takes them (origin at the bottom-left corner of
// a drawable `drawableH` pixels high).
std::vector<PixelBox> BoxesToPresent(std::vector<Box> boxes, int drawableH);

}  // namespace tarvolis::render
