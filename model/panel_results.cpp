#include "model/panel_results.h"

namespace tarvolis {

PanelTaskState& PanelTasks() {
  static PanelTaskState* state = new PanelTaskState();
  return *state;
}

}  // namespace tarvolis
