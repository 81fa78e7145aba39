// Connects the lower layers to the program: what registration does on a new device and what
// the screen's requests run. Called once at start-up, before any worker or frame runs (and by
// the test mains, so that the tests run the program's own wiring).
#pragma once

namespace tarvolis {

void ConnectLayers();

}  // namespace tarvolis
