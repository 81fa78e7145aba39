// The cascade's reverse-lookup pool with a fake lookup (no network), and the cascade's answers to
// inputs that send nothing.
#include "probes/host_names.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "probes/engine_core.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

// A lookup that waits until the gate opens, then names the address after its last byte.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
};
Gate* gate = nullptr;
std::deque<Gate> gates;

void GatedLookup(TReverseDnsJob* job) {
  gate->started++;
  {
    std::unique_lock<std::mutex> lock(gate->m);
    gate->cv.wait(lock, [] { return gate->open; });
  }
  const auto* b = reinterpret_cast<const unsigned char*>(&job->addr.sin_addr.s_addr);
  std::snprintf(job->name, sizeof job->name, "host-%u", b[3]);
  job->result = 0;
  gate->finished++;
}

// The wait of a lookup that must end by its answer (or be refused at once), never by the wait.
constexpr int kLongWaitMs = static_cast<int>(test::kPatienceMs);

class ReverseLookupPoolTest : public ::testing::Test {
 protected:
  // Every test gets a fresh gate; the old ones stay, since a lookup thread may outlive its test.
  void SetUp() override { gate = &gates.emplace_back(); }
  void Open() {
    std::lock_guard<std::mutex> lock(gate->m);
    gate->open = true;
    gate->cv.notify_all();
  }
  static uint32_t Ip(const char* text) { return inet_addr(text); }
};

TEST_F(ReverseLookupPoolTest, FinishedLookupHandsOverItsJobAndFreesItsSlot) {
  Open();
  ReverseLookupPool pool(GatedLookup, 4);
  TReverseDnsJob job;
  ASSERT_EQ(pool.Lookup(Ip("10.0.0.7"), kLongWaitMs, &job), ReverseLookupPool::Outcome::kDone);
  EXPECT_STREQ(job.name, "host-7");
  EXPECT_EQ(job.addr.sin_addr.s_addr, Ip("10.0.0.7"));
  EXPECT_TRUE(test::WaitUntil([&] { return pool.Running() == 0; }));
}

TEST_F(ReverseLookupPoolTest, GivenUpLookupRunsOnceAndLaterCallersShareIt) {
  ReverseLookupPool pool(GatedLookup, 4);
  TReverseDnsJob job;
  EXPECT_EQ(pool.Lookup(Ip("10.0.0.8"), 30, &job), ReverseLookupPool::Outcome::kGivenUp);
  EXPECT_EQ(pool.Lookup(Ip("10.0.0.8"), 30, &job), ReverseLookupPool::Outcome::kGivenUp);
  EXPECT_EQ(pool.Running(), 1);
  EXPECT_EQ(gate->started.load(), 1);
  // A caller waiting when the lookup returns gets its result.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Open();
  });
  EXPECT_EQ(pool.Lookup(Ip("10.0.0.8"), kLongWaitMs, &job), ReverseLookupPool::Outcome::kDone);
  opener.join();
  EXPECT_STREQ(job.name, "host-8");
  EXPECT_EQ(gate->started.load(), 1);
  EXPECT_TRUE(test::WaitUntil([&] { return pool.Running() == 0; }));
}

TEST_F(ReverseLookupPoolTest, FullPoolRefusesAtOnceUntilALookupReturns) {
  ReverseLookupPool pool(GatedLookup, 2);
  TReverseDnsJob job;
  EXPECT_EQ(pool.Lookup(Ip("10.0.0.1"), 10, &job), ReverseLookupPool::Outcome::kGivenUp);
  EXPECT_EQ(pool.Lookup(Ip("10.0.0.2"), 10, &job), ReverseLookupPool::Outcome::kGivenUp);
  // Refused at once, before the long wait it was given.
  constexpr int kWaitMs = 10000;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pool.Lookup(Ip("10.0.0.3"), kWaitMs, &job), ReverseLookupPool::Outcome::kNotStarted);
  EXPECT_LT(test::MsSince(start), kWaitMs);
  EXPECT_EQ(pool.Running(), 2);
  Open();
  EXPECT_TRUE(test::WaitUntil([&] { return pool.Running() == 0; }));
  EXPECT_EQ(pool.Lookup(Ip("10.0.0.3"), kLongWaitMs, &job), ReverseLookupPool::Outcome::kDone);
  EXPECT_STREQ(job.name, "host-3");
}

TEST_F(ReverseLookupPoolTest, LookupMayOutliveItsPool) {
  Gate* mine = gate;
  {
    ReverseLookupPool pool(GatedLookup, 1);
    TReverseDnsJob job;
    EXPECT_EQ(pool.Lookup(Ip("10.0.0.9"), 10, &job), ReverseLookupPool::Outcome::kGivenUp);
  }
  Open();
  EXPECT_TRUE(test::WaitUntil([&] { return mine->finished.load() == 1; }));
}

TEST(ResolveHostNameTest, InputsThatSendNothing) {
  ProbeEngineInit();
  char out[32] = "untouched";
  EXPECT_EQ(ResolveHostName("192.168.77.40", nullptr, 32), 0);
  EXPECT_EQ(ResolveHostName("192.168.77.40", out, 0), 0);
  EXPECT_STREQ(out, "untouched");
  struct Case {
    const char* ip;
    int32_t size;
    const char* out;
  } cases[] = {
      {"not an address", 32, "not an address"},
      {"192.168.1.300", 32, "192.168.1.300"},
      {"0.0.0.0", 32, "0.0.0.0"},
      {"255.255.255.255", 8, "255.255"},
      {nullptr, 32, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveHostName(c.ip, out, c.size), 0) << c.out;
    EXPECT_STREQ(out, c.out);
  }
}

}  // namespace
}  // namespace tarvolis
