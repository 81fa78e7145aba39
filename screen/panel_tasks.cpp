#include "screen/panel_tasks.h"

#include <exception>
#include <thread>

namespace tarvolis {

PanelTaskState& PanelTasks() {
  static PanelTaskState* state = new PanelTaskState();
  return *state;
}

// Placeholder: the pop-up port scan and its service previews are not built yet.
void PopupScanThread(TPopupScanTask_Async task) { (void)task; }

bool StartPopupScan(TPopupScanTask_Async task) {
  try {
    std::thread(PopupScanThread, std::move(task)).detach();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvolis
