// The second step of a frame: compared with the frame on screen, piece by piece in order, it
// gives the boxes of pixels that changed. Plain functions over frame records: no GL.
#pragma once

#include <vector>

#include "platform/frame_record.h"

namespace tarvolis::render {

// The pixels of the viewport's drawable that a rectangle of logical units (any two opposite
// corners) may touch, clamped to the drawable; the whole drawable when a corner is not finite or
// the viewport has no scale. GL fills only pixels whose centres lie inside the triangles (there
// is no antialiasing), so a pixel half a pixel outside the corners is never touched; a small
// margin absorbs the rounding of the vertices, and edges on whole pixels stay where they are.
Box PixelReach(const Viewport& v, float x0, float y0, float x1, float y1);
// True when every pixel of the box has its centre surely inside the rectangle (the same margin
// taken off instead).
bool CoversPixels(const Viewport& v, float x0, float y0, float x1, float y1, const Box& box);

// Works out the frame's pieces (DrawList::pieces) in drawing order, each with its PixelReach.
void MakePieces(DrawList& f);

// Pieces of two frames that draw the same pixels.
bool SamePiece(const DrawList& fa, const Piece& a, const DrawList& fb, const Piece& b);

// Pieces looked ahead for one that comes back after others were added or left out.
constexpr size_t kPieceLookAhead = 4;

// Adds to `changed` the boxes of the pieces that are not in both frames in the same order (both
// with their pieces made): every pixel outside them is drawn by the same pieces in the same
// order in both frames, so it is unchanged.
void AddChangedBoxes(const DrawList& before, const DrawList& now, std::vector<Box>& changed);

}  // namespace tarvolis::render
