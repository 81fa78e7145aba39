// Placeholder: the block-list check and the alert dispatch are not built yet; nothing is sent.
#include "mail/alert_dispatch.h"

namespace tarvolis {

void ScheduleBlacklistCheck() {}
void HandleBlacklistResult() {}
void DispatchAlertQueue() {}

}  // namespace tarvolis
