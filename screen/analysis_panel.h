// The device analysis panel: the values a card click copies into it and its per-frame entry.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "screen/device_grid.h"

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

// ---- Pieces of the frame, also used by the tests ------------------------------------------------

// The lowest occupied slot whose DeviceMac equals PanelMac; -1 when none. Takes StatusMutex.
int32_t PanelSlot();

// The host line: PanelHost, or the vendor-based fallback name when PanelHost is empty, is the
// panel's address or reads as an IPv4 address.
Text PanelHostText(TextView host, TextView ip, TextView vendor, TextView mac);

// The model line of a slot: its model (with the readable name of an Apple identifier in front),
// a fixed text when empty, merged with the probe names when there are any.
Text PanelModelText(bool slotFound, TextView model, TextView probeNames);

// The full-scan button's look for the current scan state.
struct FullScanButtonLook {
  Rgb colour;
  Rgb hoverColour;
  Text first;
  double firstX = 0;  // relative to the panel's left edge
  Text second;
  double secondX = 0;
  enum Action { kNone, kStop, kStart } action = kNone;
};
// `otherRunning`: a full scan runs and it is not this panel's; `progress` in thousandths.
FullScanButtonLook FullScanButtonFor(bool otherRunning, bool mine, int32_t state,
                                     int32_t progress, int32_t open);

// Reads the full scan's results into the panel when it is this panel's scan and something
// changed; moves a scan seen over to state 2 (finished) or 3 (cancelled). `slot` is the panel's
// slot or -1. Returns the progress in thousandths (0 when the scan is not this panel's).
int32_t RefreshFullScan(int32_t slot, int32_t* openCount);

// Starts the full scan of PanelIp; the panel's scan values change only when it started.
void StartPanelFullScan();

// The trust and observation buttons' actions on a slot: flip the mark under StatusMutex and store
// it in its list.
void TogglePanelTrust(int32_t slot);
void TogglePanelObservation(int32_t slot);

}  // namespace tarvolis
