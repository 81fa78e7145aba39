// The panel's probe tasks: the values they post and the thread bodies started from the screen.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/device_table.h"
#include "identify/text.h"

namespace tarvolis {

// Results posted by the panel threads, read and written under StatusMutex; IcmpTestBusy is
// written by the ping thread without a lock.
struct PanelTaskState {
  Text PopupPortsText;
  Text PopupSshText;
  Text Popup8081Text;
  Text PopupHttpText;
  Text PanelProbeNames;
  int32_t StimBusy = 0;
  Text StimIp;
  Text StimPhaseText;
  int32_t StimGotAnswers = 0;
  std::atomic<int32_t> IcmpTestBusy{0};
  Text IcmpTestIp;
};

PanelTaskState& PanelTasks();

// The pop-up scan of a card click; runs on its own detached thread.
void PopupScanThread(TPopupScanTask_Async task);

// Starts PopupScanThread on a new detached thread; false when the thread could not start.
bool StartPopupScan(TPopupScanTask_Async task);

}  // namespace tarvolis
