// The block-list check scheduling and the dispatch of queued new-device alerts, run once per
// frame by the main loop right after the alerts are armed.
#pragma once

namespace tarvolis {

void ScheduleBlacklistCheck();
void HandleBlacklistResult();
void DispatchAlertQueue();

}  // namespace tarvolis
