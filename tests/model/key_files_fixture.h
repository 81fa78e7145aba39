// A fresh program folder for store tests: core state and caches reset, paths under a temporary
// folder with its CACHE folder, and byte-exact file helpers.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "model/device_cache.h"
#include "model/host_caches.h"
#include "model/shared_state.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace tarvolis::test {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string Fixture(const std::string& name) {
  return Slurp(std::string(TARVOLIS_FIXTURES) + "/stores/" + name);
}

// Runs `write` while files may grow to at most `limit` bytes, so a rewrite fails part-way.
inline void WithFileSizeLimit(rlim_t limit, const std::function<void()>& write) {
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = limit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  write();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    ResetHostCachesForTest();
    ResetDeviceCacheForTest();
    SetAppPaths(dir_.path());
    ASSERT_TRUE(CreateFolder(Paths().CacheDir));
  }
  void TearDown() override {
    ResetHostCachesForTest();
    ResetDeviceCacheForTest();
  }

  TempFolder dir_;
};

}  // namespace tarvolis::test
