// Internal seam between the window, the renderer and the font code of the platform layer.
// Not for use outside platform/. Holds no SDL, GL or FreeType type.
//
// The renderer keeps every image and glyph in shared atlas pages (RGBA textures) so that a
// frame is drawn with very few texture switches; quads are batched and sent on a state change,
// a clear, a flip or a grab.
#pragma once

#include <cstdint>

namespace tarvolis::render {

// A rectangle of pixels in an atlas page.
struct AtlasSlot {
  int page = -1;
  int x = 0, y = 0, w = 0, h = 0;
  bool valid() const { return page >= 0; }
};

// Copies w x h RGBA pixels into an atlas page (a page of their own when they are large).
// Works without a GL context: pages are uploaded when one exists.
AtlasSlot AddToAtlas(int w, int h, const uint8_t* rgba);

// Adds a quad at (x, y, w, h) logical units showing the slot, in the current colour and alpha.
void PushSprite(const AtlasSlot& slot, double x, double y, double w, double h);

// Physical pixels per logical unit (the larger of the two axes; 1 without a window).
double PixelsPerUnit();
// Rounds a logical coordinate to the nearest physical pixel boundary on the x or y axis.
double SnapX(double x);
double SnapY(double y);

// Called by the window code around the GL context's life and before each swap.
bool OnContextCreated();
void OnContextLost();
void Flush();
// The physical size of the drawable, set by the window code whenever it may have changed.
void SetDrawableSize(int w, int h);

}  // namespace tarvolis::render
