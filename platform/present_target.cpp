// Frame targets and presenting: the window's back buffer or an offscreen framebuffer.
#include "platform/present_target.h"

#include <GL/glew.h>

#include <algorithm>

#include "platform/gl_draw.h"

namespace tarvolis::render {

// Directs frames either to the window's framebuffer or to an offscreen one that is later blitted
// across. Choose settles the presenter, Bind then makes the target current before drawing, and
// CopyToWindow follows the drawing. The presenter and the offscreen target are the shared state
// that these steps consult. Grab reads the same target back through ReadPixels and turns it into
// an image.
bool EnsureOffscreen(Offscreen& o, int w, int h) {
  if (o.fbo && o.w == w && o.h == h) return true;
  if (!o.fbo) {
    glGenFramebuffers(1, &o.fbo);
    glGenRenderbuffers(1, &o.colour);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, o.colour);
  // New storage replaces the old under the same name, so a resize keeps both objects but loses the
  // previous content.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, o.fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o.colour);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // A failed attempt records size 0 x 0, so the next call with a real size tries again and does
  // not take the early return.
  o.w = ok ? w : 0;
  o.h = ok ? h : 0;
  return ok;
}

bool PresentTarget::Choose(Presenter presenter) {
  // Both bind framebuffers (the window's, the offscreen target's).
  if (presenter != Presenter::kWholeFrames && !(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object)) return false;
  presenter_ = presenter;
  return true;
}

void PresentTarget::Forget() {
  presenter_ = Presenter::kWholeFrames;
  offscreen_ = Offscreen();  // went with the context
}

void PresentTarget::Bind(int w, int h) {
  GLuint fbo = 0;
  if (presenter_ == Presenter::kFramebuffer && EnsureOffscreen(offscreen_, w, h)) fbo = offscreen_.fbo;
  // Whole frames need no framebuffer support, so the entry point may be absent and must not be
  // called in that mode.
  if (KeepsContent()) glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

unsigned PresentTarget::Fbo() const { return presenter_ == Presenter::kFramebuffer ? offscreen_.fbo : 0; }

void PresentTarget::CopyToWindow() {
  if (presenter_ != Presenter::kFramebuffer || !offscreen_.fbo) return;
  const int w = offscreen_.w, h = offscreen_.h;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The blit left the window bound for drawing; this restores the offscreen target for both
  // reading and drawing.
  glBindFramebuffer(GL_FRAMEBUFFER, offscreen_.fbo);
}

std::vector<uint8_t> PresentTarget::ReadPixels(unsigned fbo, int w, int h) const {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  // Older errors are dropped so that the check after glReadPixels reflects this read alone.
  DrainGlErrors();
  if (KeepsContent() || fbo) glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  // The window's framebuffer has no colour attachments and an offscreen one has no back buffer, so
  // the source differs.
  glReadBuffer(fbo ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  if (glGetError() != GL_NO_ERROR) px.clear();
  return px;
}

Pixmap PresentTarget::Grab(int w, int h) const {
  Pixmap pm;
  pm.rgba = ReadPixels(Fbo(), w, h);
  if (pm.rgba.empty()) return Pixmap{};
  pm.width = w;
  pm.height = h;
  // GL rows run bottom to top; image rows top to bottom. The screen is opaque.
  const size_t stride = static_cast<size_t>(w) * 4;
  // Swaps rows from the outside in. With h = 5, rows 0 and 4 then 1 and 3 change places, and the
  // middle row stays.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = pm.rgba.data() + static_cast<size_t>(y) * stride;
    uint8_t* b = pm.rgba.data() + static_cast<size_t>(h - 1 - y) * stride;
    std::swap_ranges(a, a + stride, b);
  }
  for (size_t i = 3; i < pm.rgba.size(); i += 4) pm.rgba[i] = 255;
  return pm;
}

}  // namespace tarvolis::render
