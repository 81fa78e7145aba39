/*
 * Checks the move of cache files from beside the program into the cache folder, using real files
 * in a temporary folder. Each test lays out old and current files, runs MigrateCacheFiles, then
 * looks at both places, and in two tests also loads the host cache to see which copy the program
 * would use. A move must never replace a file already in the folder.
 */
#include "model/cache_folder.h"

#include <gtest/gtest.h>

#include "model/host_caches.h"
#include "tests/model/key_files_fixture.h"

namespace tarvolis {
namespace {

using test::Slurp;
using test::Spit;

// The files expected to move; device_names.dat is left out on purpose and must stay.
const char* const kNames[] = {"host_cache.dat",   "dhcp_vendor_cache.dat",     "device_cache.dat",
                              "display4k.flag",   "network_service_state.dat", "network_service_sync.dat"};

class CacheFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    ResetHostCachesForTest();
    // Paths are set after the reset, so that they point into this test's own folder.
    SetAppPaths(dir_.path());
  }
  void TearDown() override { ResetHostCachesForTest(); }
  std::string Beside(const std::string& name) const { return dir_ / name; }
  std::string Cached(const std::string& name) const { return Paths().CacheDir + "/" + name; }

  test::TempFolder dir_;
};

TEST_F(CacheFolderTest, FirstStartCreatesTheFolderAndMovesEveryOldFileIntoIt) {
  for (const char* name : kNames) Spit(Beside(name), std::string(name) + "\r\n");
  Spit(Beside("host_cache.dat"), "A4:BB:CC:00:00:01|old-name\r\n");
  Spit(Beside("device_names.dat"), "stays\r\n");  // user lists live beside the program
  MigrateCacheFiles();
  EXPECT_EQ(FileType(Paths().CacheDir), kFileFolder);
  for (const char* name : kNames) {
    EXPECT_EQ(FileType(Beside(name)), kFileNone) << name;
    EXPECT_EQ(FileType(Cached(name)), kFileRegular) << name;
  }
  EXPECT_EQ(FileType(Beside("device_names.dat")), kFileRegular);
  LoadHostCache();
  EXPECT_EQ(LookupHostCache(u"A4:BB:CC:00:00:01"), u"old-name");

  MigrateCacheFiles();  // a second start finds nothing to move
  EXPECT_EQ(Slurp(Cached("host_cache.dat")), "A4:BB:CC:00:00:01|old-name\r\n");
}

// The conflict concerns one file only: device_cache.dat, which has no counterpart in the folder,
// still moves.
TEST_F(CacheFolderTest, AFileAlreadyInTheFolderIsKeptAndTheOldOneLeftAlone) {
  ASSERT_TRUE(CreateFolder(Paths().CacheDir));
  Spit(Beside("host_cache.dat"), "A4:BB:CC:00:00:01|old\r\n");
  Spit(Cached("host_cache.dat"), "A4:BB:CC:00:00:01|current\r\n");
  Spit(Beside("device_cache.dat"), "moved\r\n");
  MigrateCacheFiles();
  EXPECT_EQ(Slurp(Beside("host_cache.dat")), "A4:BB:CC:00:00:01|old\r\n");
  EXPECT_EQ(Slurp(Cached("device_cache.dat")), "moved\r\n");
  LoadHostCache();
  EXPECT_EQ(LookupHostCache(u"A4:BB:CC:00:00:01"), u"current");
}

// The folder cannot be created over a regular file, so the old files must stay where they are.
TEST_F(CacheFolderTest, AFileNamedLikeTheFolderStopsEverything) {
  Spit(Paths().CacheDir, "not a folder");
  Spit(Beside("host_cache.dat"), "A4:BB:CC:00:00:01|old\r\n");
  MigrateCacheFiles();
  EXPECT_EQ(FileType(Paths().CacheDir), kFileRegular);
  EXPECT_EQ(Slurp(Beside("host_cache.dat")), "A4:BB:CC:00:00:01|old\r\n");
}

}  // namespace
}  // namespace tarvolis
