// Placeholder: the progress box and the stall watch are not built yet; nothing is drawn.
#include "core/progress.h"

namespace tarvolis {

StallWatch& Stall() {
  static StallWatch* const stall = new StallWatch();
  return *stall;
}

Text BusiestWorkerText() { return {}; }
void DrawProgressBar(int32_t, int32_t) {}
void DrawScanStallPanel() {}
void DrawStallPanelUnlessPaused() {}
void WatchStalledWorkers(int32_t) {}

}  // namespace tarvolis
