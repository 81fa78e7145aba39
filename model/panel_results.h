// What the analysis panel's probe tasks post for the panel to show.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/text.h"

namespace tarvolis {

// Results posted by the panel threads. Texts are read and written under StatusMutex (the ping
// result included, so the frame loop never reads it while it changes); the flags are atomics,
// readable without a lock.
struct PanelTaskState {
  Text PopupPortsText;
  Text PopupSshText;
  Text Popup8081Text;
  Text PopupHttpText;
  Text PanelProbeNames;
  std::atomic<int32_t> StimBusy{0};
  Text StimIp;
  Text StimPhaseText;
  std::atomic<int32_t> StimGotAnswers{0};
  std::atomic<int32_t> IcmpTestBusy{0};
  Text IcmpTestIp;
  Text IcmpTestResult;
};

PanelTaskState& PanelTasks();

}  // namespace tarvolis
