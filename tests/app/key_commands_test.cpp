// The large-layout rule, the 4K flag file and the test device through its timed phases on a fake
// clock.
#include "app/key_commands.h"
#include "screen/button_bar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

// A fresh table and shared state in a temporary program folder, on a fake clock.
class CoreServices : public testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    dir_ = folder_.path();
    std::filesystem::create_directories(dir_ / "CACHE");
    SetAppPaths(dir_.string());
    SetFakeClock(5000000);
  }
  void TearDown() override { UseRealClock(); }
  test::TempFolder folder_;
  std::filesystem::path dir_;
};

TEST_F(CoreServices, LargeLayoutAboveFortyDevices) {
  struct Case {
    int32_t devices;
    bool scanRunning;
    bool large;    // afterwards
    bool request;  // afterwards
  };
  const Case cases[] = {
      {40, false, false, false},
      {40, true, false, false},
      {41, true, false, true},   // during a cycle: the cycle end switches
      {41, false, true, false},  // between cycles: at once
      {84, false, true, false},
  };
  for (const Case& c : cases) {
    ResetCoreStateForTest();
    Devices().DeviceCount = c.devices;
    Shared().ScanRunning = c.scanRunning;
    CheckLargeLayout();
    EXPECT_EQ(Shared().LargeLayout.load(), c.large) << c.devices << " devices, scan " << c.scanRunning;
    EXPECT_EQ(Shared().LargeLayoutRequest.load(), c.request) << c.devices << " devices, scan " << c.scanRunning;
  }
  // Once large, a later check while scanning asks for nothing.
  Shared().ScanRunning = true;
  CheckLargeLayout();
  EXPECT_FALSE(Shared().LargeLayoutRequest.load());
}

TEST_F(CoreServices, Display4kFlagFileIsWrittenAtomicallyAndDeleted) {
  const std::string path = Paths().Display4kPath;
  EXPECT_EQ(std::filesystem::path(path).parent_path(), dir_ / "CACHE");
  RewriteLines(path, {"old", "content"});
  WriteDisplay4kFlag(true);
  EXPECT_EQ(ReadFileBytes(path).value_or(""), "4K\r\n") << "replaces any content";
  EXPECT_EQ(FileType(path + ".tmp"), kFileNone);
  EXPECT_EQ(ReadDisplay4kFlag(), 1) << "the start-up reader accepts what is written";
  WriteDisplay4kFlag(false);
  EXPECT_EQ(FileType(path), kFileNone);
  WriteDisplay4kFlag(false);
  EXPECT_EQ(FileType(path), kFileNone) << "deleting a missing flag is nothing";

  // Only a regular file is deleted.
  std::filesystem::create_directory(path);
  WriteDisplay4kFlag(false);
  EXPECT_EQ(FileType(path), kFileFolder);
  std::filesystem::remove(path);

  // Without the cache folder nothing is written and nothing fails.
  std::filesystem::remove_all(dir_ / "CACHE");
  WriteDisplay4kFlag(true);
  EXPECT_EQ(FileType(path), kFileNone);
}

TEST(TestDeviceMac, EndsInTheHostNumberAsTwoHexDigits) {
  EXPECT_EQ(TestDeviceMac(253), u"00:AA:BB:CC:DD:FD");
  EXPECT_EQ(TestDeviceMac(10), u"00:AA:BB:CC:DD:0A");
  EXPECT_EQ(TestDeviceMac(2), u"00:AA:BB:CC:DD:02");
}

TEST_F(CoreServices, TestDeviceRevealsItselfInThreeTimedPhases) {
  testing::internal::CaptureStdout();
  Shared().LocalIp = u"192.168.1.10";
  CreateTestDeviceOnSubnet(u"192.168.1.");
  DeviceTable& d = Devices();
  SharedState& s = Shared();
  ASSERT_EQ(d.DeviceCount.load(), 1);
  EXPECT_EQ(d.DeviceIp[0], u"192.168.1.253");
  EXPECT_EQ(d.DeviceMac[0], u"00:AA:BB:CC:DD:FD");
  EXPECT_EQ(d.DeviceVendor[0], u"Amazon tehcmnloogicies Inc.");
  ASSERT_EQ(s.TestDevices.size(), 1u);
  EXPECT_EQ(s.TestDevices[0].fase, 1);
  EXPECT_EQ(s.TestDevices[0].prossimoCambio, NowMs() + TestPhaseIntervalMs);
  EXPECT_EQ(s.DevicesThisCycle.size(), 1u);

  AdvanceFakeClock(TestPhaseIntervalMs - 1);
  AdvanceTestDevices();
  EXPECT_EQ(s.TestDevices[0].fase, 1) << "not before the interval";
  AdvanceFakeClock(1);
  AdvanceTestDevices();
  EXPECT_EQ(s.TestDevices[0].fase, 2);
  EXPECT_NE(d.DeviceHostNames[0].find(u"MODEMTIM AP C"), Text::npos);
  AdvanceTestDevices();
  EXPECT_EQ(s.TestDevices[0].fase, 2) << "one phase per interval";
  AdvanceFakeClock(TestPhaseIntervalMs);
  AdvanceTestDevices();
  EXPECT_EQ(s.TestDevices[0].fase, 3);
  EXPECT_NE(d.DeviceHttpServer[0].find(u"AGHP"), Text::npos);
  AdvanceFakeClock(10 * TestPhaseIntervalMs);
  AdvanceTestDevices();
  EXPECT_EQ(s.TestDevices[0].fase, 3) << "the last phase stays";
  EXPECT_EQ(d.DeviceCount.load(), 1) << "the same device is updated, not added";
  EXPECT_EQ(s.DevicesThisCycle.size(), 1u) << "later phases do not append to the cycle's list";

  // A second test device takes the next free host number.
  CreateTestDeviceOnSubnet(u"192.168.1.");
  EXPECT_EQ(d.DeviceIp[1], u"192.168.1.252");
  EXPECT_EQ(d.DeviceMac[1], u"00:AA:BB:CC:DD:FC");

  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[DUMMY] FASE 1 - MAC/vendor: 00:AA:BB:CC:DD:FD / Amazon tehcmnloogicies Inc.\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[DUMMY] FASE 2 - HOST ricevuto: MODEMTIM AP C"), std::string::npos) << out;
  EXPECT_NE(out.find("[DUMMY] FASE 3 - HTTP Server ricevuto: AGHP\n"), std::string::npos) << out;
}

TEST_F(CoreServices, FullTableWarnsOnceForEightSeconds) {
  Devices().DeviceCount = MaxDevices;
  AddTestDeviceOrWarn();
  SharedState& s = Shared();
  EXPECT_TRUE(s.DeviceLimitWarned.load());
  const int64_t until = NowMs() + 8000;
  EXPECT_EQ(s.DeviceLimitWarningUntil.load(), until);
  AdvanceFakeClock(1000);
  AddTestDeviceOrWarn();
  EXPECT_EQ(s.DeviceLimitWarningUntil.load(), until) << "a later press shows nothing new";
  EXPECT_TRUE(s.TestDevices.empty());
}

}  // namespace
}  // namespace tarvolis
