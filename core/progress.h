// The progress box, the stall watch and the stall panel of a running scan cycle.
#pragma once

#include <cstdint>

#include "identify/text.h"

namespace tarvolis {

// Values of the stall watch, main thread only; reset when a cycle's queue is filled.
struct StallWatch {
  int32_t StallWatchDone = 0;
  int32_t StallWatchReported = 0;
  int64_t StallWatchSince = 0;
};

StallWatch& Stall();

// The line about the worker busy longest, or empty.
Text BusiestWorkerText();
// The progress box: done of total addresses.
void DrawProgressBar(int32_t done, int32_t total);
// The stall panel.
void DrawScanStallPanel();
// DrawScanStallPanel unless Paused.
void DrawStallPanelUnlessPaused();
// Once per frame: watches for workers stuck on one host.
void WatchStalledWorkers(int32_t done);

}  // namespace tarvolis
