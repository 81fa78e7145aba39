// A fresh device table in a temporary application folder, and helpers to register fixture
// devices through RegisterDevice as a scan worker does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/text.h"
#include "identify/register_device.h"
#include "model/device_cache.h"
#include "model/device_table.h"
#include "model/host_caches.h"
#include "model/key_files.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"

namespace tarvolis {

inline std::string U8(TextView t) { return TextToUtf8(t); }

class RegistrationTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("tv_rules_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    Fresh();
    SetFakeClock(1000000);
  }

  // An empty table and an empty application folder: no cache brings back an earlier case.
  void Fresh() {
    ResetCoreStateForTest();
    ResetDeviceCacheForTest();
    ResetHostCachesForTest();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetAppPaths(dir_.string());
    Shared().LocalIp = u"192.168.1.10";
  }
  void TearDown() override {
    UseRealClock();
    std::filesystem::remove_all(dir_);
  }

  // A device answering a live probe; registers it and returns its slot (-1 when not stored).
  static int32_t Register(TDeviceInfo info) {
    ScopedLock lock(Mutexes().StatusMutex);
    RegisterDevice(info, 1, -1);
    DeviceTable& d = Devices();
    for (int32_t s = 0; s < d.DeviceCount.load(); ++s)
      if (d.DeviceMac[s] == info.mac) return s;
    return -1;
  }

  static TDeviceInfo Device(const char16_t* mac, const char16_t* host, const char16_t* vendor) {
    TDeviceInfo info;
    info.ip = u"192.168.1.50";
    info.mac = mac;
    info.HostName = host;
    info.vendor = vendor;
    return info;
  }

  // Whether the trust file lists the key (as written: trimmed, upper-cased).
  static bool Trusted(const std::string& key) {
    for (const Text& listed : ReadKeyListFile(TrustFilePath()))
      if (TextToUtf8(listed) == key) return true;
    return false;
  }

  std::filesystem::path dir_;
};

// An ordinary (globally administered) hardware address without a prefix rule of its own.
inline constexpr const char16_t* kPlainMac = u"00:1A:2B:3C:4D:5E";

}  // namespace tarvolis
