// The sound queue with a fake mixer.
#include "platform/sound_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvolis {
namespace {

// A mixer with one channel that plays until the test lets it finish.
struct FakeMixer {
  // Set when a sound starts and cleared by the tests. Atomic because in the threaded test one
  // thread clears it while others may be starting sounds.
  std::atomic<bool> busy{false};
  std::mutex mutex;
  std::vector<int> played;

  // Both callbacks hold a pointer to this mixer, so it must outlive the ring: each test declares
  // the mixer first, so it is destroyed last.
  SoundOutput Output() {
    return {[this](Sound s) {
              std::lock_guard lock(mutex);
              played.push_back(s.id);
              busy = true;
              return SoundChannel{1};
            },
            [this](SoundChannel c) { return c != kNoChannel && busy.load(); }};
  }
  // Returns a copy made under the lock, so the caller can compare it while other threads go on
  // playing.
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
  // kA is already playing in each case but does not count as the previous entry: queuing kA, kA
  // leaves one waiting, not none.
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
    // Each round ends one sound and starts the next: 2, then 3, then 1.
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
  // kA and kB alternate so that none is dropped as a repeat. kC is playing, so 32 of the 33 wait
  // and the last, a kA at i = 32, is lost.
  for (int i = 0; i < 33; ++i) ring.Queue(i % 2 == 0 ? kA : kB);
  EXPECT_EQ(ring.Count(), 32);
  for (int i = 0; i < 40; ++i) {
    mixer.busy = false;
    ring.Pump();
  }
  const std::vector<int> played = mixer.Played();
  ASSERT_EQ(played.size(), 33u);
  // Index 0 is kC, so the odd places hold kA (1) and the even ones kB (2).
  for (size_t i = 1; i < played.size(); ++i) EXPECT_EQ(played[i], i % 2 == 1 ? 1 : 2) << i;
}

TEST(SoundQueue, WorkersQueueWhileTheMainThreadPumps) {
  FakeMixer mixer;
  SoundQueueRing ring(mixer.Output());
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&ring, t] {
      // The ids run from 1 to 5, and t shifts each worker's start: worker 3 queues 4, 5, 1, 2, 3
      // and so on.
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
  // The workers are joined before stop is set, so the pump runs for as long as they queue.
  for (std::thread& w : workers) w.join();
  stop = true;
  pump.join();
  // At most kSize sounds still wait and a round starts one at most, so kSize + 1 rounds empty the
  // ring.
  for (int i = 0; i <= SoundQueueRing::kSize; ++i) {
    mixer.busy = false;
    ring.Pump();
  }
  EXPECT_EQ(ring.Count(), 0);
  for (int id : mixer.Played()) EXPECT_TRUE(id >= 1 && id <= 5) << id;
}

}  // namespace
}  // namespace tarvolis
