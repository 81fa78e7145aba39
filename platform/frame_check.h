// Tests only (built with the tests alone): every frame drawn in part is drawn once more, whole,
// into a framebuffer of its own, and the two are compared; each check is reported on standard
// error as "[PRESENT] checked=N differing=M pixels=P". Asked for by TARVOLIS_PRESENT_CHECK=1.
#pragma once

#include "platform/atlas.h"
#include "platform/frame_record.h"
#include "platform/gl_draw.h"
#include "platform/present_target.h"

namespace tarvolis::render {

// TARVOLIS_PRESENT_CHECK=1 is set.
bool FrameCheckAsked();
// Compares the frame, just drawn in part into the target, with it drawn whole.
void CheckPartlyDrawnFrame(GlDrawer& gl, PresentTarget& target, const DrawList& frame, Atlas& atlas);
// The context is gone, and the check's framebuffer with it.
void ForgetFrameCheck();

}  // namespace tarvolis::render
