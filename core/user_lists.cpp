#include "core/user_lists.h"

namespace tarvolis {

void TrustListAdd(TextView) {}
void RefreshObservedFlag(int32_t) {}

}  // namespace tarvolis
