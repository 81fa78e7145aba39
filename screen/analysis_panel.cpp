#include "screen/analysis_panel.h"

namespace tarvolis {

PanelState& Panel() {
  static PanelState* state = new PanelState();
  return *state;
}

// Placeholder: the panel's drawing and buttons are not built yet.
void DrawDevicePanel() {}

}  // namespace tarvolis
