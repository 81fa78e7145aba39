// Tests only: seams of the renderer that exist only in the builds with tests (a program built
// without them has none of this code, and a call to it does not link).
#pragma once

namespace tarvolis {

// Sees every filled rectangle as it is drawn, window or not. nullptr ends it.
using RectDrawObserver = void (*)(double x, double y, double w, double h);
void SetRectDrawObserverForTest(RectDrawObserver observer);

namespace render {
// Records and compares frames on a w x h drawable without any GL context (logical resolution the
// same size); 0 x 0 ends it. The rectangles a frame changes are worked out as on a target that
// keeps its content (PresentBoxes).
void SetHeadlessTargetForTest(int w, int h);
}  // namespace render

}  // namespace tarvolis
