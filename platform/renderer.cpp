// The 2D renderer: drawing state, images, the logical resolution, the back-buffer grab, and the
// way of a frame from its recording to the window.
//
// A frame is recorded (frame_record.h) and sent to GL only when it ends, and then only when it
// differs from the frame the window shows: a monitor at rest costs next to nothing under
// software GL, where drawing is nearly all the work. A grab sends the frame drawn so far.
// On a target that keeps its content between frames (present_target.h), a frame that differs is
// compared piece by piece with the one on screen (frame_compare.h); only the few boxes where they
// differ (box_merge.h) are drawn again, by a plan (redraw_plan.h) that gl_draw.h carries out, and
// presented. Every other frame is drawn whole.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/atlas.h"
#include "platform/box_merge.h"
#include "platform/draw.h"
#include "platform/frame_compare.h"
#include "platform/frame_record.h"
#include "platform/gl_draw.h"
#include "platform/png_codec.h"
#include "platform/present_target.h"
#include "platform/redraw_plan.h"
#include "platform/render_backend.h"
#include "platform/window.h"
#ifdef TARVOLIS_TEST_HOOKS
#include "platform/frame_check.h"
#include "platform/renderer_test_hooks.h"
#endif

namespace tarvolis {
namespace {

using render::Box;
using render::Viewport;

struct Renderer {
  // Drawing state.
  int r = 255, g = 255, b = 255;
  double alpha = 1.0;
  int blend = kBlendSolid;
  uint8_t quadColour[4] = {255, 255, 255, 255};  // what the state gives a quad
  bool quadColourStale = false;
  double scaleX = 1.0, scaleY = 1.0;
  Viewport view;           // the logical and the drawable size
  render::PixelSnap snap;  // for the view

  // Atlas and images.
  render::Atlas atlas;
  render::AtlasSlot white;  // a white block; it also makes sure page 0 exists
  std::vector<render::AtlasSlot> images{render::AtlasSlot{}};  // index 0 = no image

  bool haveContext = false;
  render::GlDrawer gl;
  render::PresentTarget target;
#ifdef TARVOLIS_TEST_HOOKS
  bool headless = false;     // frames are recorded and compared without GL
  bool checkFrames = false;  // every partly drawn frame is compared with it drawn whole
  RectDrawObserver rectObserver = nullptr;
#endif

  // The frame being drawn, and how much of it went to GL already (a grab sends the frame so far).
  render::FrameRecorder recorder;
  bool clearSent = false;
  size_t batchesSent = 0;
  bool sentAny = false;  // GL drew into the back buffer during this frame

  // The last frame presented; valid while the window still shows it.
  render::DrawList shown;
  bool shownValid = false;

  // What the last frame presented changed: boxes drawn (rows from the top), and the same joined
  // for the window (origin at the bottom).
  std::vector<Box> changedBoxes;
  std::vector<render::PixelBox> presentBoxes;
  render::RedrawPlanner planner;

  uint64_t framesEnded = 0;
  uint64_t lastRunId = 0;
};

Renderer& R() {
  static Renderer* r = new Renderer();  // never destroyed: drawing may follow static teardown
  return *r;
}

// Frames are recorded and compared without GL (tests).
bool Headless(const Renderer& rr) {
#ifdef TARVOLIS_TEST_HOOKS
  return rr.headless;
#else
  (void)rr;
  return false;
#endif
}

bool CanDraw(const Renderer& rr) { return rr.haveContext || Headless(rr); }

// After a change of the logical or the drawable size.
void SetView(Renderer& rr, const Viewport& view) {
  rr.view = view;
  rr.snap = render::SnapFor(view);
}

void CloseBatch(Renderer& rr) { rr.recorder.CloseBatch(rr.view); }

// Starts recording an empty frame.
void ResetFrame(Renderer& rr) {
  rr.recorder.Restart();
  rr.clearSent = false;
  rr.batchesSent = 0;
  rr.sentAny = false;
}

// A context begins or ends: nothing of the old one is drawn over or kept.
void ForgetContext(Renderer& rr) {
  rr.gl.Forget();
  rr.target.Forget();
  rr.atlas.MarkAllDirty();
  rr.recorder.Forget();
  ResetFrame(rr);
  rr.shownValid = false;
#ifdef TARVOLIS_TEST_HOOKS
  render::ForgetFrameCheck();
#endif
}

void EnsureWhite(Renderer& rr) {
  if (rr.white.valid()) return;
  std::vector<uint8_t> px(4 * 4 * 4, 255);
  rr.white = rr.atlas.Add(4, 4, px.data());
}

// Sends what the frame has drawn so far and GL has not seen yet into the target.
void SendPending(Renderer& rr) {
  CloseBatch(rr);
  if (!rr.haveContext) return;
  if (!rr.sentAny) rr.target.Bind(rr.view.drawableW, rr.view.drawableH);
  const render::DrawList& f = rr.recorder.frame();
  if (f.cleared && !rr.clearSent) {
    rr.gl.Clear(rr.view.drawableW, rr.view.drawableH);
    rr.clearSent = true;
  }
  for (; rr.batchesSent < f.batches.size(); ++rr.batchesSent) rr.gl.DrawBatch(f, f.batches[rr.batchesSent], rr.atlas);
  rr.sentAny = true;
}

// Draws the frame inside the boxes only, over the frame on screen.
void DrawChangedBoxes(Renderer& rr) {
  const render::DrawList& f = rr.recorder.frame();
  const render::RedrawPlan& plan = rr.planner.Plan(f, rr.changedBoxes, rr.atlas.PageSizes());
  // The clears: the white page's untextured quads in pixel units, without blending.
  const render::Batch clear{rr.white.page, kBlendSolid, {f.drawableW, f.drawableH, f.drawableW, f.drawableH}};
  rr.target.Bind(f.drawableW, f.drawableH);
  rr.gl.DrawPlan(plan, f, clear, rr.atlas);
#ifdef TARVOLIS_TEST_HOOKS
  if (rr.checkFrames) render::CheckPartlyDrawnFrame(rr.gl, rr.target, f, rr.atlas);
#endif
}

// Readies the batch for drawing from the page with the current blend mode and the quad colour
// for the current state; false when nothing can be drawn.
bool OpenBatch(Renderer& rr, int page) {
  if (!CanDraw(rr) || rr.view.logicalW <= 0 || rr.view.logicalH <= 0) return false;
  rr.recorder.OpenBatch(page, rr.blend, rr.white.page, rr.view);
  if (rr.quadColourStale) {
    const double a = rr.blend == kBlendAlpha ? std::clamp(rr.alpha, 0.0, 1.0) : 1.0;
    rr.quadColour[0] = static_cast<uint8_t>(std::clamp(rr.r, 0, 255));
    rr.quadColour[1] = static_cast<uint8_t>(std::clamp(rr.g, 0, 255));
    rr.quadColour[2] = static_cast<uint8_t>(std::clamp(rr.b, 0, 255));
    rr.quadColour[3] = static_cast<uint8_t>(std::lround(a * 255.0));
    rr.quadColourStale = false;
  }
  return true;
}

// Adds n quads from the page (-1: untextured) in the current colour; the first of them, or
// nullptr when nothing can be drawn.
render::Quad* NewQuads(Renderer& rr, int page, uint32_t n) {
  if (!OpenBatch(rr, page)) return nullptr;
  return rr.recorder.NewQuads(n, rr.quadColour);
}

// Rectangles and lines take their colour from the vertices alone (no texture fetch, which is
// what software GL spends most of its time on), so they join the current batch whatever its page.
void PushUntexturedQuad(Renderer& rr, double x, double y, double w, double h) {
  render::Quad* q = NewQuads(rr, -1, 1);
  if (!q) return;
  q->shape = {static_cast<float>(x),     static_cast<float>(y),    static_cast<float>(x + w), static_cast<float>(y + h),
              render::kNoTexels, render::kNoTexels, render::kNoTexels, render::kNoTexels};
}

bool ValidImage(const Renderer& rr, Image image) {
  return image.id > 0 && image.id < static_cast<int>(rr.images.size());
}

}  // namespace

namespace render {

AtlasSlot AddToAtlas(int w, int h, const uint8_t* rgba) { return R().atlas.Add(w, h, rgba); }

void PushSprite(const AtlasSlot& slot, double x, double y, double w, double h) {
  if (!slot.valid()) return;
  const SpriteQuad q = MakeSpriteQuad(slot, x, y, w, h);
  PushSprites(slot.page, {&q, 1});
}

SpriteQuad MakeSpriteQuad(const AtlasSlot& slot, double x, double y, double w, double h) {
  SpriteQuad q;
  q.x0 = static_cast<float>(x);
  q.y0 = static_cast<float>(y);
  q.x1 = static_cast<float>(x + w);
  q.y1 = static_cast<float>(y + h);
  q.tx0 = static_cast<uint16_t>(slot.x);
  q.ty0 = static_cast<uint16_t>(slot.y);
  q.tx1 = static_cast<uint16_t>(slot.x + slot.w);
  q.ty1 = static_cast<uint16_t>(slot.y + slot.h);
  return q;
}

SpriteRun::SpriteRun(int page, std::vector<SpriteQuad> quads)
    : page_(page), id_(++R().lastRunId), quads_(std::move(quads)) {
  if (quads_.empty()) return;
  bounds_[0] = bounds_[2] = quads_[0].x0;
  bounds_[1] = bounds_[3] = quads_[0].y0;
  for (const SpriteQuad& q : quads_) {
    bounds_[0] = std::min({bounds_[0], q.x0, q.x1});
    bounds_[1] = std::min({bounds_[1], q.y0, q.y1});
    bounds_[2] = std::max({bounds_[2], q.x0, q.x1});
    bounds_[3] = std::max({bounds_[3], q.y0, q.y1});
  }
}

void PushRun(const SpriteRun& run) {
  Renderer& rr = R();
  if (run.quads().empty() || run.page() < 0 || !OpenBatch(rr, run.page())) return;
  rr.recorder.AddRun(run, rr.quadColour);
}

void PushSprites(int page, std::span<const SpriteQuad> quads) {
  Renderer& rr = R();
  if (quads.empty() || page < 0) return;
  Quad* q = NewQuads(rr, page, static_cast<uint32_t>(quads.size()));
  if (!q) return;
  for (const SpriteQuad& s : quads) (q++)->shape = s;
}

uint64_t FramesEnded() { return R().framesEnded; }

double PixelsPerUnit() {
  const Viewport& v = R().view;
  return v.Scaled() ? std::max(v.PixelsPerUnitX(), v.PixelsPerUnitY()) : 1.0;
}

PixelSnap CurrentPixelSnap() { return R().snap; }

double SnapX(double x) { return CurrentPixelSnap().X(x); }
double SnapY(double y) { return CurrentPixelSnap().Y(y); }

bool OnContextCreated() {
  Renderer& rr = R();
  ForgetContext(rr);
  if (!rr.gl.Start()) return false;
  EnsureWhite(rr);
  rr.haveContext = true;
  return true;
}

void OnContextLost() {
  Renderer& rr = R();
  rr.haveContext = false;
  ForgetContext(rr);
}

void SetDrawableSize(int w, int h) {
  Renderer& rr = R();
  if (w == rr.view.drawableW && h == rr.view.drawableH) return;
  CloseBatch(rr);
  SetView(rr, {rr.view.logicalW, rr.view.logicalH, w, h});
  rr.shownValid = false;  // a resized window may have lost its content
}

void Flush() { CloseBatch(R()); }

bool FinishFrame() {
  Renderer& rr = R();
  CloseBatch(rr);
  DrawList& frame = rr.recorder.frame();
  frame.drawableW = rr.view.drawableW;
  frame.drawableH = rr.view.drawableH;
  // A frame drawn over the previous one, or one GL has drawn into already, is always shown.
  const bool present = rr.sentAny || !frame.cleared || !rr.shownValid || !SameDrawing(frame, rr.shown);
  if (present) {
    const Box whole{0, 0, rr.view.drawableW, rr.view.drawableH};
    const bool keeps = Headless(rr) || rr.target.KeepsContent();
    // Only a frame from a clear, over a target that still holds the last one, is drawn in part.
    bool part = keeps && !rr.sentAny && frame.cleared && rr.shownValid && rr.shown.drawableW == frame.drawableW &&
                rr.shown.drawableH == frame.drawableH;
    if (keeps) MakePieces(frame);
    if (part) {
      rr.changedBoxes.clear();
      AddChangedBoxes(rr.shown, frame, rr.changedBoxes);
      MergeBoxes(rr.changedBoxes, kDrawBoxCost, kMaxDrawBoxes);
      int64_t area = 0;
      for (const Box& b : rr.changedBoxes) area += b.Area();
      part = area * 2 < whole.Area();  // else a whole frame costs less
    }
    if (part) {
      if (rr.haveContext) DrawChangedBoxes(rr);
    } else {
      SendPending(rr);
      rr.changedBoxes.assign(1, whole);
    }
    rr.presentBoxes = BoxesToPresent(rr.changedBoxes, rr.view.drawableH);
    std::swap(frame, rr.shown);
    // Only a frame that began with a clear says everything the window shows.
    rr.shownValid = rr.shown.cleared;
  }
  ResetFrame(rr);
  ++rr.framesEnded;
  return present;
}

void RedrawNeeded() { R().shownValid = false; }

bool SetPresenter(Presenter presenter) {
  Renderer& rr = R();
  if (presenter != Presenter::kWholeFrames && !rr.haveContext) return false;
  if (!rr.target.Choose(presenter)) return false;
  rr.shownValid = false;
#ifdef TARVOLIS_TEST_HOOKS
  rr.checkFrames = FrameCheckAsked();
#endif
  return true;
}

Presenter CurrentPresenter() { return R().target.presenter(); }

std::span<const PixelBox> PresentBoxes() { return R().presentBoxes; }

void CopyFramebufferToWindow() {
  Renderer& rr = R();
  if (rr.haveContext) rr.target.CopyToWindow();
}

#ifdef TARVOLIS_TEST_HOOKS
void SetHeadlessTargetForTest(int w, int h) {
  Renderer& rr = R();
  ResetFrame(rr);
  rr.shownValid = false;
  rr.headless = w > 0 && h > 0;
  const int side = rr.headless ? 1 : 0;
  SetView(rr, {w * side, h * side, w * side, h * side});
  if (rr.headless) EnsureWhite(rr);
}
#endif

}  // namespace render

void SetLogicalResolution(int width, int height) {
  render::Flush();
  Renderer& rr = R();
  SetView(rr, {width, height, rr.view.drawableW, rr.view.drawableH});
}
int LogicalWidth() { return R().view.logicalW; }
int LogicalHeight() { return R().view.logicalH; }

void ClearScreen() {
  // Whatever the frame drew so far is covered by the clear: the frame starts over (a grab may
  // have drawn into the back buffer already, so that stays known).
  Renderer& rr = R();
  const bool sent = rr.sentAny;
  ResetFrame(rr);
  rr.sentAny = sent;
  rr.recorder.frame().cleared = true;
}

void SetColour(int r, int g, int b) {
  Renderer& rr = R();
  rr.r = r;
  rr.g = g;
  rr.b = b;
  rr.quadColourStale = true;
}
void GetColour(int& r, int& g, int& b) {
  r = R().r;
  g = R().g;
  b = R().b;
}
void SetAlpha(double alpha) {
  R().alpha = alpha;
  R().quadColourStale = true;
}
double GetAlpha() { return R().alpha; }
void SetBlendMode(int mode) {
  R().blend = mode == kBlendAlpha ? kBlendAlpha : kBlendSolid;
  R().quadColourStale = true;
}
int GetBlendMode() { return R().blend; }
void SetScale(double sx, double sy) {
  R().scaleX = sx;
  R().scaleY = sy;
}
void GetScale(double& sx, double& sy) {
  sx = R().scaleX;
  sy = R().scaleY;
}

#ifdef TARVOLIS_TEST_HOOKS
void SetRectDrawObserverForTest(RectDrawObserver observer) { R().rectObserver = observer; }
#endif

void DrawRect(double x, double y, double w, double h) {
  Renderer& rr = R();
#ifdef TARVOLIS_TEST_HOOKS
  if (rr.rectObserver) rr.rectObserver(x, y, w, h);
#endif
  if (!CanDraw(rr) || w == 0 || h == 0) return;
  PushUntexturedQuad(rr, x, y, w, h);
}

void DrawLine(double x1, double y1, double x2, double y2) {
  Renderer& rr = R();
  if (!CanDraw(rr)) return;
  if (x1 == x2 || y1 == y2) {
    // Axis-aligned lines cover whole units, end points included.
    PushUntexturedQuad(rr, std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1) + 1, std::fabs(y2 - y1) + 1);
    return;
  }
  // A quad one unit wide along the line, through the centres of the end units.
  const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
  const double nx = -dy / len * 0.5, ny = dx / len * 0.5;
  x1 += 0.5, y1 += 0.5, x2 += 0.5, y2 += 0.5;
  render::Quad* pair = NewQuads(rr, -1, 2);  // same batch, same colour
  if (!pair) return;
  const auto f = [](double v) { return static_cast<float>(v); };
  SetSlantedLine(pair, {{f(x1 + nx), f(x2 + nx), f(x1 - nx), f(x2 - nx)}, {f(y1 + ny), f(y2 + ny), f(y1 - ny), f(y2 - ny)}});
}

Image LoadImagePng(std::span<const uint8_t> png) {
  const Pixmap pm = DecodePng(png);
  if (pm.empty()) return {};
  const render::AtlasSlot slot = render::AddToAtlas(pm.width, pm.height, pm.rgba.data());
  if (!slot.valid()) return {};
  R().images.push_back(slot);
  return Image{static_cast<int>(R().images.size()) - 1};
}

void DrawImage(Image image, double x, double y) {
  Renderer& rr = R();
  if (!ValidImage(rr, image)) return;
  const render::AtlasSlot& slot = rr.images[static_cast<size_t>(image.id)];
  const double w = slot.w * rr.scaleX, h = slot.h * rr.scaleY;
  // At scale 1 the image lands on whole pixels, so it stays sharp.
  if (rr.scaleX == 1.0 && rr.scaleY == 1.0) {
    x = render::SnapX(x);
    y = render::SnapY(y);
  }
  render::PushSprite(slot, x, y, w, h);
}

int ImageWidth(Image image) { return ValidImage(R(), image) ? R().images[static_cast<size_t>(image.id)].w : 0; }
int ImageHeight(Image image) { return ValidImage(R(), image) ? R().images[static_cast<size_t>(image.id)].h : 0; }

Pixmap GrabBackBuffer() {
  Renderer& rr = R();
  if (!rr.haveContext || rr.view.drawableW <= 0 || rr.view.drawableH <= 0) return Pixmap{};
  SendPending(rr);
  return rr.target.Grab(rr.view.drawableW, rr.view.drawableH);
}

bool SaveScreenshotPng(const std::string& path) {
  Pixmap pm = GrabBackBuffer();
  return !pm.empty() && WritePngFile(pm, path, 5);
}

}  // namespace tarvolis
