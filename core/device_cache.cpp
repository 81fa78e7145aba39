#include "core/device_cache.h"

namespace tarvolis {

void LoadDeviceCache() {}
void ApplyCachesToDevice(int32_t) {}
void FillDeviceInfoFromCache(TDeviceInfo&) {}
void UpdateDeviceCacheEntry(int32_t) {}

}  // namespace tarvolis
