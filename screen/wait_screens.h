// What the main thread draws while it waits: the network wait screen, and during the wake and
// mDNS waits the phase banner and the inert button bar.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tarvolis {

// The two lines of the screen shown while no usable local address exists (clears first).
void DrawNetworkWaitScreen();

// The top-right banner of the wake (kind 1) and mDNS (kind 2) waits.
void DrawPhaseBanner(TextView text, int32_t kind);

// The five bottom buttons, drawn without any mouse handling.
void DrawButtonBar();

}  // namespace tarvolis
