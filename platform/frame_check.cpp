// The check of partly drawn frames against whole ones.
#include "platform/frame_check.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvolis::render {
namespace {

// Reads back the pixels of a target just drawn in part, draws the same recorded frame whole into
// an offscreen framebuffer kept between calls, and counts the pixels whose first three bytes
// differ. The counters live as long as the process; forgetting the check drops only the
// framebuffer.
struct FrameCheck {
  Offscreen whole;
  unsigned long long checked = 0, differing = 0;
};

FrameCheck& Check() {
  static FrameCheck* c = new FrameCheck();  // never destroyed: drawing may follow static teardown
  return *c;
}

}  // namespace

bool FrameCheckAsked() {
  const char* check = std::getenv("TARVOLIS_PRESENT_CHECK");
  return check && std::strcmp(check, "1") == 0;
}

void CheckPartlyDrawnFrame(GlDrawer& gl, PresentTarget& target, const DrawList& frame, Atlas& atlas) {
  FrameCheck& c = Check();
  const int w = frame.drawableW, h = frame.drawableH;
  const std::vector<uint8_t> part = target.ReadPixels(target.Fbo(), w, h);
  if (!EnsureOffscreen(c.whole, w, h)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, c.whole.fbo);
  gl.Clear(w, h);
  for (const Batch& b : frame.batches) gl.DrawBatch(frame, b, atlas);
  const std::vector<uint8_t> whole = target.ReadPixels(c.whole.fbo, w, h);
  // The whole drawing bound its own framebuffer, so the target is bound again before the
  // comparison can return.
  target.Bind(w, h);
  // Equal sizes keep whole[i] in range below; a failed comparison leaves both counters as they
  // were.
  if (part.empty() || whole.size() != part.size()) return;
  size_t pixels = 0;
  for (size_t i = 0; i < part.size(); i += 4)
    if (std::memcmp(&part[i], &whole[i], 3) != 0) ++pixels;  // the window may keep no alpha
  ++c.checked;
  if (pixels) ++c.differing;
  // With no difference this reports checks 1, 101, 201 and so on; a differing frame is reported
  // each time.
  if (pixels || c.checked % 100 == 1) {
    std::fprintf(stderr, "[PRESENT] checked=%llu differing=%llu pixels=%zu\n", c.checked, c.differing, pixels);
    std::fflush(stderr);
  }
}

void ForgetFrameCheck() { Check().whole = Offscreen(); }

}  // namespace tarvolis::render
