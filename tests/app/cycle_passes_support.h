// Shared set-up of the cycle-pass and user-list tests: fresh core state whose files live in a
// test folder, and the slot search by identity.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/device_cache.h"
#include "model/device_table.h"
#include "model/host_caches.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/files.h"

namespace tarvolis::test {

// Fresh device table, shared state, caches and user lists; the store files go to appDir.
inline void StartFreshCore(const std::string& appDir, const char16_t* localIp) {
  ResetCoreStateForTest();
  ResetHostCachesForTest();
  ResetDeviceCacheForTest();
  ResetUserListsForTest();
  SetAppPaths(appDir);
  ASSERT_TRUE(CreateFolder(Paths().CacheDir));
  Shared().LocalIp = localIp;
}

// The first occupied slot whose DeviceMac is exactly mac, kNoSlot when none.
inline int32_t SlotOfMac(TextView mac) {
  const DeviceTable& d = Devices();
  for (int32_t s = 0; s < d.DeviceCount.load(); ++s)
    if (d.DeviceMac[s] == mac) return s;
  return kNoSlot;
}

}  // namespace tarvolis::test
