// The user lists: custom names, icon overrides, trusted and observed devices, the alert
// settings and the 4K flag.
// Not built yet: nothing is loaded, the trust list is not written and no device is observed.
#pragma once

#include <cstdint>

#include "identify/text.h"

namespace tarvolis {

void LoadIconOverrides();
void LoadDeviceNames();
void LoadEmailAlertConfig();
// 1 when the 4K flag file exists, else 0.
int32_t ReadDisplay4kFlag();

// Adds a device key to the trust list file; StatusMutex held.
void TrustListAdd(TextView key);
// Sets DeviceObserved of the slot from the observation list; StatusMutex held.
void RefreshObservedFlag(int32_t slot);

}  // namespace tarvolis
