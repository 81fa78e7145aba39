// Internal seam between the window, the renderer and the font code of the platform layer.
// Not for use outside platform/. Holds no SDL, GL or FreeType type.
//
// The renderer keeps every image and glyph in shared atlas pages (RGBA textures) so that a
// frame is drawn with very few texture switches. Quads are batched by page and blend mode and
// recorded; a frame goes to GL when it ends and differs from the frame on screen, or when a grab
// asks for the back buffer. Where the drawing target keeps its content between frames, only the
// rectangles in which the frame differs from the one on screen are drawn and presented.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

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

// A sprite's corners in logical units and its texels in the atlas page, as a frame records it.
struct SpriteQuad {
  float x0, y0, x1, y1;
  uint16_t tx0, ty0, tx1, ty1;
};
// The quad PushSprite records for the same arguments.
SpriteQuad MakeSpriteQuad(const AtlasSlot& slot, double x, double y, double w, double h);

// Sprites of one atlas page laid out once and drawn any number of times. A frame records only
// which run it drew in which colour, so frames that draw the same runs compare equal without
// looking at their sprites. Every run gets an id of its own, never reused, and its sprites never
// change. A run drawn in a frame must stay alive until that frame has ended (FinishFrame); it
// may be moved meanwhile (its sprites stay where they are).
class SpriteRun {
 public:
  SpriteRun() = default;  // no sprites
  SpriteRun(int page, std::vector<SpriteQuad> quads);
  int page() const { return page_; }
  uint64_t id() const { return id_; }
  std::span<const SpriteQuad> quads() const { return quads_; }
  // The smallest rectangle holding every sprite, in logical units: x0, y0, x1, y1.
  const float* bounds() const { return bounds_; }

 private:
  int page_ = -1;
  uint64_t id_ = 0;
  std::vector<SpriteQuad> quads_;
  float bounds_[4] = {0, 0, 0, 0};
};

// Adds the run in the current colour and alpha: the same drawing as PushSprite of each sprite.
void PushRun(const SpriteRun& run);
// Adds copies of sprites of one page in the current colour and alpha, for callers that keep no
// run: the same drawing as PushRun.
void PushSprites(int page, std::span<const SpriteQuad> quads);
// Frames ended so far (FinishFrame calls).
uint64_t FramesEnded();

// Physical pixels per logical unit (the larger of the two axes; 1 without a window).
double PixelsPerUnit();
// Rounds a logical coordinate to the nearest physical pixel boundary on the x or y axis.
double SnapX(double x);
double SnapY(double y);

// std::round (halves away from zero) without the library call: glyphs snap every character.
inline double RoundHalfAway(double v) {
  if (!(std::fabs(v) < 4.0e15)) return std::round(v);  // large or not a number
  double t = static_cast<double>(static_cast<int64_t>(v));  // towards zero
  const double rest = v - t;  // exact: |v| < 2^52 and |rest| < 1
  if (rest >= 0.5) t += 1;
  if (rest <= -0.5) t -= 1;
  return t;
}

// SnapX and SnapY with the drawable's scale read once, for code that snaps every glyph of a
// text; the same results as long as the drawable keeps its size.
struct PixelSnap {
  double kx = 0;  // physical pixels per logical unit, 0 when there is nothing to snap to
  double ky = 0;
  double X(double x) const { return kx > 0 ? RoundHalfAway(x * kx) / kx : x; }
  double Y(double y) const { return ky > 0 ? RoundHalfAway(y * ky) / ky : y; }
};
PixelSnap CurrentPixelSnap();

// Called by the window code around the GL context's life.
bool OnContextCreated();
void OnContextLost();
// Ends the open batch (before the window changes size).
void Flush();
// The physical size of the drawable, set by the window code whenever it may have changed; a new
// size makes the next frame reach the screen.
void SetDrawableSize(int w, int h);

// How frames reach the screen, chosen by the window code for its context:
//   kWholeFrames    every frame shown is drawn whole into the back buffer, then swapped;
//   kCopySubBuffer  the back buffer is never swapped, so it keeps the frame on screen: only the
//                   rectangles that change are drawn, and copied to the window (PresentBoxes);
//   kFramebuffer    frames are drawn into an offscreen framebuffer kept between frames, only
//                   where they change; the whole of it is copied to the back buffer and swapped.
enum class Presenter { kWholeFrames, kCopySubBuffer, kFramebuffer };
// False when the context cannot do it (no framebuffer objects); the presenter stays as it was.
bool SetPresenter(Presenter presenter);
Presenter CurrentPresenter();

// A rectangle of the drawable in pixels, origin at the bottom-left corner as GL has it.
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelBox&) const = default;
};
// What the last frame that reached the screen changed (after FinishFrame returned true): the
// whole drawable after a window event, a new size or context, a grab, or a frame that could not
// be compared; else the few rectangles in which it differs from the frame before it.
std::span<const PixelBox> PresentBoxes();
// kFramebuffer: copies the offscreen frame into the back buffer (before the swap).
void CopyFramebufferToWindow();

// Ends the frame. True when it must reach the screen (it differs from the frame shown, the
// window may have lost its content, it was drawn over the previous frame without a clear, or a
// grab drew into the back buffer): its GL work is done then and the caller swaps. False when it
// equals the frame on screen: nothing was drawn and the back buffer is not to be swapped.
bool FinishFrame();
// The window's content may be lost (expose, resize, any window event): the next frame is shown.
void RedrawNeeded();

}  // namespace tarvolis::render
