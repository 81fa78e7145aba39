// The port scans against the lab's port hosts (tools/lab/devices/60-ports.sh): .60 accepts on
// 22, 80, 88, 5001, 8081, 9993, 12345, 51413, 62078 and 65535 and refuses the rest, .61 refuses
// every port, .62 drops every packet (answers ARP only).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "probes/engine_core.h"
#include "probes/port_scan.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

constexpr const char* kOpenHost = "192.168.77.60";
constexpr const char* kNoneHost = "192.168.77.61";
constexpr const char* kDropHost = "192.168.77.62";
constexpr const char* kNone = "Nessuna porta standard aperta";

using Clock = std::chrono::steady_clock;
using test::EndsWithinMs;
using test::kPatienceMs;
using test::MsSince;

// The longest a full scan can take: every port of a silent host waited out, 64 at a time.
constexpr int64_t kFullScanLimitMs = int64_t{kLastPort} * kFullScanConnectMs / kFullScanWorkers;

bool WaitScanEnd(int64_t ms = kPatienceMs) {
  return test::WaitUntil([] { return PortScanRunning() == 0; }, ms, 10);
}

std::string OpenList(int32_t size, int* count) {
  std::vector<char> out(static_cast<size_t>(size), 'x');
  *count = PortScanOpenList(out.data(), size);
  return out.data();
}

// ---- Fixed lists ---------------------------------------------------------------------------

struct ListCase {
  const char* name;
  const char* ip;
  int mode;  // -1: ScanKnownPorts
  int count;
  const char* text;
};

int RunList(const ListCase& c, char* out, int32_t size) {
  return c.mode < 0 ? ScanKnownPorts(c.ip, out, size) : ScanPortList(c.ip, out, size, c.mode);
}

TEST(PortsFixedLists, FindExactlyTheOpenPortsInListOrder) {
  const ListCase cases[] = {
      {"known", kOpenHost, -1, 8, "22, 80, 8081, 62078, 5001, 88, 9993, 51413"},
      {"standard mode 0", kOpenHost, 0, 5, "22, 80, 8081, 62078, 51413"},
      {"standard mode 1", kOpenHost, 1, 5, "22, 80, 8081, 62078, 51413"},
      {"standard mode 3", kOpenHost, 3, 5, "22, 80, 8081, 62078, 51413"},
      {"extra mode 2", kOpenHost, 2, 3, "5001, 88, 9993"},
      {"known, none open", kNoneHost, -1, 0, kNone},
      {"standard, none open", kNoneHost, 1, 0, kNone},
      {"extra, none open", kNoneHost, 2, 0, kNone},
      {"not an address", "192.168.77", 1, 0, kNone},
  };
  for (const ListCase& c : cases) {
    char out[512];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(RunList(c, out, sizeof out), c.count) << c.name;
    EXPECT_STREQ(out, c.text) << c.name;
  }
}

TEST(PortsFixedLists, ShortBufferKeepsWholePortsAndTheFullCount) {
  struct Case {
    int32_t size;
    const char* text;
  } cases[] = {
      {1, ""},
      {3, "22"},
      {12, "22, 80"},  // "22, 80, 8081" needs 13 bytes
      {13, "22, 80, 8081"},
  };
  for (const Case& c : cases) {
    char out[64];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(ScanKnownPorts(kOpenHost, out, c.size), 8) << c.size;
    EXPECT_STREQ(out, c.text) << c.size;
    EXPECT_EQ(out[c.size], 'x') << "written past size " << c.size;
  }
  char none[8];
  EXPECT_EQ(ScanPortList(kNoneHost, none, sizeof none, 2), 0);
  EXPECT_STREQ(none, "Nessuna");
  EXPECT_EQ(ScanKnownPorts(kOpenHost, nullptr, 512), 0);
}

TEST(PortsFixedLists, SilentHostTakesAtMostTheListTimeAndFindsNothing) {
  char out[512];
  const auto start = Clock::now();
  EXPECT_EQ(ScanPortList(kDropHost, out, sizeof out, 2), 0);
  const int64_t ms = MsSince(start);
  EXPECT_STREQ(out, kNone);
  const int64_t listMs = static_cast<int64_t>(std::size(ExtraPorts)) * kFixedListConnectMs;
  EXPECT_GE(ms, listMs - 50);
  EXPECT_LE(ms, EndsWithinMs(listMs));
}

TEST(PortsFixedLists, ConcurrentScansAgree) {
  std::vector<std::future<std::string>> runs;
  for (int i = 0; i < 6; ++i) {
    runs.push_back(std::async(std::launch::async, [i] {
      char out[512];
      const int n = i % 2 ? ScanKnownPorts(kOpenHost, out, sizeof out)
                          : ScanPortList(kOpenHost, out, sizeof out, 2);
      return std::to_string(n) + ":" + out;
    }));
  }
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(runs[static_cast<size_t>(i)].get(),
              i % 2 ? "8:22, 80, 8081, 62078, 5001, 88, 9993, 51413" : "3:5001, 88, 9993");
}

// ---- Full scan -----------------------------------------------------------------------------

TEST(PortsFullScan, RefusesBadAddressesWithoutStarting) {
  ASSERT_TRUE(WaitScanEnd());
  for (const char* ip : {"", "255.255.255.255", "192.168.77", "192.168.77.256", "host.lab",
                         " 192.168.77.60"}) {
    EXPECT_EQ(PortScanStart(ip), 0) << "'" << ip << "'";
    EXPECT_EQ(PortScanRunning(), 0) << ip;
  }
  EXPECT_EQ(PortScanStart(nullptr), 0);
}

TEST(PortsFullScan, FindsTheOpenPortsOfAHostWithOrderedProgress) {
  ASSERT_TRUE(WaitScanEnd());
  // Idle before this scan, whether or not one ran earlier and ended normally.
  if (PortScanAborted() == 0) {
    EXPECT_EQ(PortScanProgress(), 1000);
  }

  const auto start = Clock::now();
  ASSERT_EQ(PortScanStart(kOpenHost), 1);
  EXPECT_EQ(PortScanRunning(), 1);
  EXPECT_EQ(PortScanAborted(), 0);
  EXPECT_EQ(PortScanStart(kOpenHost), 0) << "a second scan while one runs";
  EXPECT_EQ(PortScanStart(kNoneHost), 0);

  int last = 0;
  bool ordered = true;
  while (PortScanRunning() && MsSince(start) < EndsWithinMs(kFullScanLimitMs)) {
    const int p = PortScanProgress();
    if (p < last || p < 0 || p > 1000) ordered = false;
    last = p;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // How fast it goes is labbench_port_scan's figure; here it only has to end within its limit.
  ASSERT_EQ(PortScanRunning(), 0) << "the scan still runs after " << MsSince(start) << " ms";
  EXPECT_TRUE(ordered) << "progress went back or out of range";

  EXPECT_EQ(PortScanAborted(), 0);
  EXPECT_EQ(PortScanProgress(), 1000);
  EXPECT_EQ(PortScanOpenCount(), 10);
  int count = 0;
  EXPECT_EQ(OpenList(16384, &count), "22, 80, 88, 5001, 8081, 9993, 12345, 51413, 62078, 65535");
  EXPECT_EQ(count, 10);
  EXPECT_EQ(OpenList(10, &count), "22, 80");
  EXPECT_EQ(count, 10);
  EXPECT_EQ(OpenList(7, &count), "22");  // "22, 80" and its terminator need one byte more
  EXPECT_EQ(PortScanOpenList(nullptr, 100), 0);
  char one[1] = {'x'};
  EXPECT_EQ(PortScanOpenList(one, 0), 0);
  EXPECT_EQ(one[0], 'x');
}

TEST(PortsFullScan, StopEndsTheScanAbortedAtTheShareReached) {
  ASSERT_TRUE(WaitScanEnd());
  ASSERT_EQ(PortScanStart(kDropHost), 1);
  EXPECT_EQ(PortScanProgress(), 0) << "nothing tested yet on a host that never answers";
  EXPECT_TRUE(test::WaitUntil([] { return PortScanProgress() > 0; }))
      << "no progress on the silent host; running " << PortScanRunning();
  const int during = PortScanProgress();
  EXPECT_GT(during, 0);
  EXPECT_LT(during, 50);
  EXPECT_EQ(PortScanRunning(), 1);
  EXPECT_EQ(PortScanStart(kDropHost), 0);

  PortScanStop();
  const auto stopped = Clock::now();
  ASSERT_TRUE(WaitScanEnd());
  EXPECT_LT(MsSince(stopped), EndsWithinMs(kFullScanConnectMs)) << "workers finish only their current port";
  EXPECT_EQ(PortScanAborted(), 1);
  const int share = PortScanProgress();
  EXPECT_GE(share, during);
  EXPECT_LT(share, 1000);
  EXPECT_EQ(PortScanOpenCount(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(PortScanProgress(), share) << "nothing is tested after the end";
  PortScanStop();  // no scan runs: nothing changes
  EXPECT_EQ(PortScanAborted(), 1);

  // The next scan starts clean.
  ASSERT_EQ(PortScanStart(kNoneHost), 1);
  EXPECT_EQ(PortScanAborted(), 0);
  ASSERT_TRUE(WaitScanEnd());
  EXPECT_EQ(PortScanAborted(), 0);
  EXPECT_EQ(PortScanProgress(), 1000);
  int count = -1;
  EXPECT_EQ(OpenList(100, &count), "");
  EXPECT_EQ(count, 0);
}

TEST(PortsFullScan, EngineShutdownStopsARunningScan) {
  ASSERT_TRUE(WaitScanEnd());
  ASSERT_EQ(PortScanStart(kDropHost), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto start = Clock::now();
  ProbeEngineShutdown();
  // The workers finish the port each is testing, and the shutdown returns when they have.
  EXPECT_LT(MsSince(start), EndsWithinMs(kFullScanConnectMs));
  EXPECT_EQ(PortScanRunning(), 0) << "shutdown returns once the coordinator ended";
  EXPECT_EQ(PortScanAborted(), 1);
}

TEST(PortsFullScan, NoWorkerStartedIsNotAFinishedScan) {
  ASSERT_TRUE(WaitScanEnd());
  SetPortScanWorkerLimitForTest(0);
  ASSERT_EQ(PortScanStart(kOpenHost), 1);
  const bool ended = WaitScanEnd();
  SetPortScanWorkerLimitForTest(kFullScanWorkers);
  ASSERT_TRUE(ended);
  EXPECT_EQ(PortScanAborted(), 1);
  EXPECT_EQ(PortScanProgress(), 0);
  EXPECT_EQ(PortScanOpenCount(), 0);

  // A single worker still covers every port: 65535 connects one after another, which a busy
  // machine may make slow.
  SetPortScanWorkerLimitForTest(1);
  ASSERT_EQ(PortScanStart(kOpenHost), 1);
  const bool done = WaitScanEnd(3 * kPatienceMs);
  SetPortScanWorkerLimitForTest(kFullScanWorkers);
  ASSERT_TRUE(done);
  EXPECT_EQ(PortScanAborted(), 0);
  EXPECT_EQ(PortScanOpenCount(), 10);
}

}  // namespace
}  // namespace tarvolis
