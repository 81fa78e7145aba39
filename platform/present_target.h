// The last step of a frame: the framebuffer it is drawn into and how it reaches the window (the
// presenters of render_backend.h), and the grab of what it holds. Only with a current GL context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/png_codec.h"
#include "platform/render_backend.h"

namespace tarvolis::render {

// An offscreen framebuffer with one colour buffer.
struct Offscreen {
  unsigned fbo = 0, colour = 0;
  int w = 0, h = 0;
};
// Makes o a framebuffer of w x h pixels (again when the size changed) and leaves it bound; false
// when it cannot be made.
bool EnsureOffscreen(Offscreen& o, int w, int h);

class PresentTarget {
 public:
  // False when the context cannot present so (no framebuffer objects); the presenter stays.
  bool Choose(Presenter presenter);
  Presenter presenter() const { return presenter_; }
  // The target keeps its content from one frame to the next, so frames may be drawn in part.
  bool KeepsContent() const { return presenter_ != Presenter::kWholeFrames; }
  // The context is gone: whole frames until the window code chooses again.
  void Forget();

  // Makes the framebuffer that frames are drawn into current: the offscreen one of kFramebuffer
  // (made or resized to w x h first), else the window's.
  void Bind(int w, int h);
  // The framebuffer frames are drawn into: 0 for the window's back buffer.
  unsigned Fbo() const;
  // kFramebuffer: copies the offscreen frame into the window's back buffer.
  void CopyToWindow();

  // The w x h pixels of a framebuffer, RGBA rows bottom to top; empty on a GL error.
  std::vector<uint8_t> ReadPixels(unsigned fbo, int w, int h) const;
  // What the frames' framebuffer holds, rows top to bottom, opaque; empty on a GL error.
  Pixmap Grab(int w, int h) const;

 private:
  Presenter presenter_ = Presenter::kWholeFrames;
  Offscreen offscreen_;
};

}  // namespace tarvolis::render
