// The device cache: what was learnt of a device, stored by hardware address across runs.
// Not built yet: nothing is applied and nothing is stored.
#pragma once

#include <cstdint>

#include "core/device_table.h"

namespace tarvolis {

// Loads the cache file (start-up, after the count is set to 0, only when the file exists).
void LoadDeviceCache();
// Applies cached names, vendor, model, codes and descriptions to the slot; StatusMutex held.
void ApplyCachesToDevice(int32_t slot);
// Fills empty fields of a probed record from the cache; no lock held.
void FillDeviceInfoFromCache(TDeviceInfo& info);
// Stores the slot's values in the cache and rewrites its file; StatusMutex held.
void UpdateDeviceCacheEntry(int32_t slot);

}  // namespace tarvolis
