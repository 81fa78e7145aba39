// The device analysis panel: the values a card click copies into it and its per-frame entry.
#pragma once

#include <cstdint>

#include "identify/text.h"

namespace tarvolis {

// Panel values. Main thread, except PanelGeneration and PanelIp, which the panel tasks read:
// those two are written and read under StatusMutex.
struct PanelState {
  int32_t PanelOpen = 0;
  Text PanelIp;
  Text PanelHost;
  Text PanelVendor;
  Text PanelMac;
  int32_t PanelOsCode = 0;  // final OsCode at the click
  // +1 at every opening and closing; task results of an older generation are dropped.
  int32_t PanelGeneration = 0;
  int32_t FullScanState = 0;  // 0 none yet, 1 running, 2 finished, 3 cancelled
  Text FullScanIp;
  int32_t FullScanShownCount = 0;
  Text FullScanPorts;
};

PanelState& Panel();

// One frame of the panel while PanelOpen is set.
void DrawDevicePanel();

}  // namespace tarvolis
