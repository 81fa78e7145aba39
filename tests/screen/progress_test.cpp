// The progress box's texts and fill, the busiest-worker line, the stall panel's choice and lines
// with a fake probe-activity table, and the stall watch on a fake clock.
#include "app/stall_watch.h"
#include "screen/progress.h"

#include <gtest/gtest.h>

#include <map>

#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/clock.h"

namespace tarvolis {
namespace {

struct FakeStep {
  int32_t ms;
  Text step;
};

class FakeProbes final : public ProbeActivityReader {
 public:
  std::map<Text, FakeStep> steps;
  FakeStep lastStalled{0, u""};
  Text lastStalledHost;

  int32_t Activity(TextView ip, Text& step) const override {
    const auto it = steps.find(Text(ip));
    if (it == steps.end()) {
      step.clear();
      return 0;
    }
    step = it->second.step;
    return it->second.ms;
  }
  int32_t LastStalled(Text& step, Text& host) const override {
    step = lastStalled.step;
    host = lastStalledHost;
    return lastStalled.ms;
  }
};

constexpr int64_t kNow = 10000000;

class Progress : public testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    Stall() = StallWatch{};
    SetFakeClock(kNow);
  }
  void TearDown() override { UseRealClock(); }

  // Worker w (0-based) busy in the phase on ip since `since`.
  static void Busy(int32_t w, int32_t phase, const char16_t* ip, int64_t since) {
    ScopedLock lock(Mutexes().StatusMutex);
    Shared().WorkerState[w] = phase;
    Shared().WorkerIp[w] = ip;
    Shared().WorkerSince[w] = since;
  }
  static Text StalledIps() {
    ScopedLock lock(Mutexes().StatusMutex);
    return Shared().StalledIps;
  }
};

TEST(ProgressFill, FillAndLineStayWithinTheBox) {
  struct Case {
    int32_t done, total;
    bool paused;
    int32_t width;
    const char16_t* line;
  };
  const Case cases[] = {
      {0, 254, false, 0, u"Scansione: 0% (0/254)"},
      {127, 254, false, 150, u"Scansione: 50% (127/254)"},
      {1, 3, false, 100, u"Scansione: 33% (1/3)"},  // a 32-bit float third
      {254, 254, false, 300, u"Scansione: 100% (254/254)"},
      {300, 254, false, 300, u"Scansione: 100% (300/254)"},  // never overfilled
      {64, 256, true, 75, u"PAUSA: 25% (64/256)"},
      {0, 0, false, 0, u"Scansione: 0% (0/0)"},  // an empty queue is no division by zero
  };
  for (const Case& c : cases) {
    const ProgressFill fill = ProgressFillFor(c.done, c.total, c.paused);
    EXPECT_EQ(fill.width, c.width) << c.done << "/" << c.total;
    EXPECT_EQ(fill.line, c.line) << c.done << "/" << c.total;
  }
}

TEST_F(Progress, BusiestWorkerIsTheOneBusyLongest) {
  FakeProbes probes;
  EXPECT_EQ(BusiestWorkerText(probes), u"") << "no worker busy";

  Busy(0, kPhaseOsGuess, u"192.168.1.20", kNow - 4000);
  Busy(1, kPhaseModel, u"", kNow - 90000);          // no address: not counted
  Busy(2, kPhaseModel, u"192.168.1.22", 0);         // no start time: not counted
  Busy(3, kPhaseArpPresence, u"192.168.1.23", kNow - 12500);
  Busy(4, kPhaseArpPresence, u"192.168.1.24", kNow - 12500);  // same age: lower number wins
  EXPECT_EQ(BusiestWorkerText(probes), u"W4  192.168.1.23  |  ARP persistente / presenza host  |  12s");

  // A host-name worker shows the engine's step and its longer age.
  Busy(5, kPhaseHostName, u"192.168.1.25", kNow - 20000);
  probes.steps[u"192.168.1.25"] = {47000, u"NetBIOS node status"};
  EXPECT_EQ(BusiestWorkerText(probes), u"W6  192.168.1.25  |  NetBIOS node status  |  47s");
  probes.steps.clear();
  EXPECT_EQ(BusiestWorkerText(probes), u"W6  192.168.1.25  |  Risoluzione hostname  |  20s");
}

TEST_F(Progress, StallPanelAfterThirtySecondsOfOneHostNameStep) {
  FakeProbes probes;
  Busy(0, kPhaseHostName, u"192.168.1.30", kNow - 1000);
  Busy(7, kPhaseHostName, u"192.168.1.37", kNow - 1000);
  Busy(9, kPhaseOsGuess, u"192.168.1.39", kNow - 1000);
  probes.steps[u"192.168.1.39"] = {90000, u"not a host-name phase"};

  probes.steps[u"192.168.1.30"] = {29999, u"LLMNR"};
  EXPECT_FALSE(FindScanStall(probes).has_value()) << "29 999 ms is not a stall";

  probes.steps[u"192.168.1.30"] = {30000, u"LLMNR"};
  std::optional<ScanStall> stall = FindScanStall(probes);
  ASSERT_TRUE(stall.has_value());
  std::array<Text, 3> lines = StallPanelLines(*stall);
  EXPECT_EQ(lines[0], u"TEST SENZA RISPOSTA DA 30 s");
  EXPECT_EQ(lines[1], u"Fase: LLMNR");
  EXPECT_EQ(lines[2], u"IP: 192.168.1.30   Worker: 1");

  // The longest step wins; an empty step text reads as the phase.
  probes.steps[u"192.168.1.37"] = {61500, u""};
  stall = FindScanStall(probes);
  ASSERT_TRUE(stall.has_value());
  lines = StallPanelLines(*stall);
  EXPECT_EQ(lines[0], u"TEST SENZA RISPOSTA DA 61 s");
  EXPECT_EQ(lines[1], u"Fase: Risoluzione hostname");
  EXPECT_EQ(lines[2], u"IP: 192.168.1.37   Worker: 8");
}

TEST_F(Progress, AbandonedStepIsAnnouncedForJustUnderEightSeconds) {
  struct Case {
    int32_t age;
    bool shown;
  };
  const Case cases[] = {{0, false}, {1, true}, {7999, true}, {8000, false}};
  for (const Case& c : cases) {
    FakeProbes probes;
    probes.lastStalled = {c.age, u"reverse DNS"};
    probes.lastStalledHost = u"192.168.1.44";
    const std::optional<ScanStall> stall = FindScanStall(probes);
    ASSERT_EQ(stall.has_value(), c.shown) << c.age;
    if (!stall) continue;
    const std::array<Text, 3> lines = StallPanelLines(*stall);
    EXPECT_EQ(lines[0], u"TEST BYPASSATO DOPO 15 s  (scansione continua)");
    EXPECT_EQ(lines[1], u"Fase: reverse DNS");
    EXPECT_EQ(lines[2], u"IP: 192.168.1.44");
  }
}

TEST_F(Progress, StallWatchRecordsEachStandstillOnce) {
  Busy(0, kPhaseHostName, u"192.168.1.50", kNow);
  Busy(1, kPhaseModel, u"192.168.1.51", kNow + 20000);
  WatchStalledWorkers(10);
  EXPECT_EQ(Stall().StallWatchSince, kNow);

  AdvanceFakeClock(ProbeTimeLimitMs - 1);
  WatchStalledWorkers(10);
  EXPECT_EQ(StalledIps(), u"") << "not before the scan stood still for the limit";

  AdvanceFakeClock(1);
  WatchStalledWorkers(10);
  EXPECT_EQ(StalledIps(), u"|192.168.1.50|") << "only the worker busy past the limit";

  // The same standstill goes on: worker 1 passes the limit too but nothing more is recorded.
  AdvanceFakeClock(40000);
  WatchStalledWorkers(10);
  EXPECT_EQ(StalledIps(), u"|192.168.1.50|");

  // Progress, then a new standstill: the new host is added, the old one not repeated.
  WatchStalledWorkers(11);
  AdvanceFakeClock(ProbeTimeLimitMs);
  WatchStalledWorkers(11);
  EXPECT_EQ(StalledIps(), u"|192.168.1.50||192.168.1.51|");
}

TEST_F(Progress, StallWatchNeverRecordsWhileTheScanMoves) {
  Busy(0, kPhaseHostName, u"192.168.1.60", kNow);
  for (int32_t done = 0; done < 100; ++done) {
    WatchStalledWorkers(done);
    AdvanceFakeClock(5000);
    WatchStalledWorkers(done);
  }
  EXPECT_EQ(StalledIps(), u"") << "single hosts may take long while ScanDone changes every 5 s";
}

}  // namespace
}  // namespace tarvolis
