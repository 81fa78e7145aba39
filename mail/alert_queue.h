// The new-device alert queue.
// Not built yet: no alert is queued.
#pragma once

#include <cstdint>

namespace tarvolis {

// Queues an alert for a newly inserted slot when alerts are armed and on; StatusMutex held.
void MaybeQueueAlert(int32_t slot);

}  // namespace tarvolis
