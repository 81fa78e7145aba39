// What the screen asks of the program above it: the panel's probe tasks and full port scan, the
// logs, the arming of the alerts and the end of the program. The program sets every entry once
// at start-up, before the first frame; until then each does nothing (a task does not start, no
// full scan runs, no probe step is reported).
#pragma once

#include <cstdint>

#include "base/text.h"
#include "model/device_table.h"
#include "screen/progress.h"

namespace tarvolis {

struct ScreenRequests {
  // The panel's tasks on threads of their own; false when the thread could not start.
  bool (*startPopupScan)(TPopupScanTask_Async task) = [](TPopupScanTask_Async) { return false; };
  bool (*startDeviceStim)(TDeviceStimTask task) = [](TDeviceStimTask) { return false; };
  bool (*startIcmpTest)(Text ip) = [](Text) { return false; };

  // The full port scan of one address, as the probe engine runs it (1 when started, the open
  // list NUL-terminated into out).
  int (*fullScanStart)(const char* ip) = [](const char*) { return 0; };
  int (*fullScanRunning)() = [] { return 0; };
  int (*fullScanProgress)() = [] { return 0; };
  int (*fullScanOpenCount)() = [] { return 0; };
  int (*fullScanOpenList)(char* out, int32_t size) = [](char*, int32_t) { return 0; };
  int (*fullScanAborted)() = [] { return 0; };
  void (*fullScanStop)() = [] {};

  // Where the progress box reads the probe steps.
  const ProbeActivityReader& (*probeActivity)() = &NoProbeActivity;

  // SALVA LOG and the panel's device log.
  void (*writeScanLog)(float lastCycleSeconds, int32_t cycle) = [](float, int32_t) {};
  void (*writeDeviceLog)(int32_t slot, TextView hostText, TextView modelText) = [](int32_t, TextView, TextView) {};

  // ALERT EMAIL and ESCI.
  void (*armAlerts)() = [] {};
  void (*exitProgram)() = [] {};
};

ScreenRequests& Requests();

}  // namespace tarvolis
