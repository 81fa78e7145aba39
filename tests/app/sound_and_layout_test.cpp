// The sound queue with a fake mixer, the large-layout rule, the 4K flag file and the test device
// through its timed phases on a fake clock.
#include "app/key_commands.h"
#include "platform/sound_queue.h"
#include "screen/button_bar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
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

// A mixer with one channel that plays until the test lets it finish.
struct FakeMixer {
  std::atomic<bool> busy{false};
  std::mutex mutex;
  std::vector<int> played;

  SoundOutput Output() {
    return {[this](Sound s) {
              std::lock_guard lock(mutex);
              played.push_back(s.id);
              busy = true;
              return SoundChannel{1};
            },
            [this](SoundChannel c) { return c != kNoChannel && busy.load(); }};
  }
  std::vector<int> Played() {
    std::lock_guard lock(mutex);
    return played;
  }
};

constexpr Sound kA{1}, kB{2}, kC{3};

TEST(SoundQueue, PlaysAtOnceWhenIdleElseQueuesWithoutRepeats) {
  struct Case {
    const char* what;
    std::vector<Sound> queued;  // while kA plays
    int32_t waiting;
  };
  const Case cases[] = {
      {"the same sound twice in a row is queued once", {kA, kA}, 1},
      {"a repeat that is not in a row is kept", {kA, kB, kA}, 3},
      {"a missing sound is nothing", {Sound{}, kB, Sound{}}, 1},
  };
  for (const Case& c : cases) {
    FakeMixer mixer;
    SoundQueueRing ring(mixer.Output());
    ring.Queue(kA);
    EXPECT_EQ(mixer.Played(), std::vector<int>{1}) << c.what << ": an idle channel plays at once";
    EXPECT_EQ(ring.Count(), 0) << c.what;
    for (Sound s : c.queued) ring.Queue(s);
    EXPECT_EQ(ring.Count(), c.waiting) << c.what;
  }
}

TEST(SoundQueue, PumpPlaysInOrderOnlyWhenTheChannelIsFree) {
  FakeMixer mixer;
  SoundQueueRing ring(mixer.Output());
  ring.Queue(kA);
  ring.Queue(kB);
  ring.Queue(kC);
  ring.Queue(kA);
  ring.Pump();
  EXPECT_EQ(mixer.Played(), std::vector<int>{1}) << "nothing starts while the channel plays";
  for (int i = 0; i < 3; ++i) {
    mixer.busy = false;
    ring.Pump();
    ring.Pump();  // the sound just started plays: a second pump waits
  }
  EXPECT_EQ(mixer.Played(), (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(ring.Count(), 0);
  mixer.busy = false;
  ring.Pump();
  EXPECT_EQ(mixer.Played().size(), 4u) << "an empty ring plays nothing";
  ring.Queue(kB);
  EXPECT_EQ(mixer.Played().back(), 2) << "an empty ring and a free channel play at once";
}

TEST(SoundQueue, HoldsThirtyTwoAndDropsTheRest) {
  FakeMixer mixer;
  SoundQueueRing ring(mixer.Output());
  ring.Queue(kC);
  for (int i = 0; i < 33; ++i) ring.Queue(i % 2 == 0 ? kA : kB);
  EXPECT_EQ(ring.Count(), 32);
  for (int i = 0; i < 40; ++i) {
    mixer.busy = false;
    ring.Pump();
  }
  const std::vector<int> played = mixer.Played();
  ASSERT_EQ(played.size(), 33u);
  for (size_t i = 1; i < played.size(); ++i) EXPECT_EQ(played[i], i % 2 == 1 ? 1 : 2) << i;
}

TEST(SoundQueue, WorkersQueueWhileTheMainThreadPumps) {
  FakeMixer mixer;
  SoundQueueRing ring(mixer.Output());
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&ring, t] {
      for (int i = 0; i < 2000; ++i) ring.Queue(Sound{1 + (i + t) % 5});
    });
  }
  std::thread pump([&] {
    while (!stop.load()) {
      mixer.busy = false;
      ring.Pump();
      const int32_t count = ring.Count();
      EXPECT_GE(count, 0);
      EXPECT_LE(count, SoundQueueRing::kSize);
    }
  });
  for (std::thread& w : workers) w.join();
  stop = true;
  pump.join();
  for (int i = 0; i <= SoundQueueRing::kSize; ++i) {
    mixer.busy = false;
    ring.Pump();
  }
  EXPECT_EQ(ring.Count(), 0);
  for (int id : mixer.Played()) EXPECT_TRUE(id >= 1 && id <= 5) << id;
}

// ---- Layout, 4K flag, test device: a fresh core state in a temporary program folder ----------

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
