#include "mail/alert_queue.h"

namespace tarvolis {

void MaybeQueueAlert(int32_t) {}

}  // namespace tarvolis
