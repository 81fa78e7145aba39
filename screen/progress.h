// The progress box, the stall watch and the stall panel of a running scan cycle. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/text.h"

namespace tarvolis {

// Values of the stall watch, main thread only; reset when a cycle's queue is filled.
struct StallWatch {
  int32_t StallWatchDone = -1;  // the ScanDone value last seen
  int32_t StallWatchReported = 0;
  int64_t StallWatchSince = 0;  // ms time StallWatchDone last changed
};

StallWatch& Stall();

// Where the progress box and the stall panel read the probe engine's step table; tests give
// their own.
class ProbeActivityReader {
 public:
  virtual ~ProbeActivityReader() = default;
  // Milliseconds since the current probe step for ip began (0 when none), and its step text.
  virtual int32_t Activity(TextView ip, Text& step) const = 0;
  // Age in ms of the last abandoned probe step (0 when none), its step text and host.
  virtual int32_t LastStalled(Text& step, Text& host) const = 0;
};

// A table with no probe step: the reader until the program gives its own.
const ProbeActivityReader& NoProbeActivity();

// The line about the worker busy longest, or empty (the program's reader by default).
Text BusiestWorkerText();
Text BusiestWorkerText(const ProbeActivityReader& probes);

// Bar fill and status line of the progress box.
struct ProgressFill {
  int32_t width = 0;  // 0 .. 300 units
  Text line;          // "Scansione: 40% (100/254)" or "PAUSA: ..."
};
ProgressFill ProgressFillFor(int32_t done, int32_t total, bool paused);

// The progress box: done of total addresses.
void DrawProgressBar(int32_t done, int32_t total);

// What the stall panel shows: a host-name step past StallThresholdMs, or (bypass) the probe
// step the engine abandoned less than 8 s ago.
struct ScanStall {
  bool bypass = false;
  int32_t ms = 0;
  Text ip;
  int32_t worker = 0;  // 0-based
  Text step;
};
std::optional<ScanStall> FindScanStall(const ProbeActivityReader& probes);
// The panel's three lines.
std::array<Text, 3> StallPanelLines(const ScanStall& stall);

// The stall panel.
void DrawScanStallPanel();
// DrawScanStallPanel unless Paused.
void DrawStallPanelUnlessPaused();

}  // namespace tarvolis
