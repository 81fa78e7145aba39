#include "core/user_lists.h"

namespace tarvolis {

void LoadIconOverrides() {}
void LoadDeviceNames() {}
void LoadEmailAlertConfig() {}
int32_t ReadDisplay4kFlag() { return 0; }
void TrustListAdd(TextView) {}
void RefreshObservedFlag(int32_t) {}

}  // namespace tarvolis
