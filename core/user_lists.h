// The user lists of trusted and observed devices.
// Not built yet: the trust list is not written and no device is observed.
#pragma once

#include <cstdint>

#include "identify/text.h"

namespace tarvolis {

// Adds a device key to the trust list file; StatusMutex held.
void TrustListAdd(TextView key);
// Sets DeviceObserved of the slot from the observation list; StatusMutex held.
void RefreshObservedFlag(int32_t slot);

}  // namespace tarvolis
