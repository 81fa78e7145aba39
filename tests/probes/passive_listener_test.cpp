// The passive listener's table of observed senders, with a fake link layer answering the
// hardware-address lookups: nothing is sent or received.
#include "probes/passive_listener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "probes/neighbours.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

uint32_t Ip(const char* text) { return inet_addr(text); }

// A link layer with no neighbour entries where the hosts of `answers` reply to ARP.
class FakeLink : public NeighbourSystem {
 public:
  uint64_t NowMs() override { return now += 1; }
  void SleepMs(int ms) override { now += static_cast<uint64_t>(ms > 0 ? ms : 0); }
  bool NeighbourApiPresent() override { return true; }
  bool ReadNeighbours(std::vector<NeighbourRow>* rows) override {
    rows->clear();
    return true;
  }
  bool ReadArpTable(std::vector<ArpRow>* rows) override {
    rows->clear();
    return true;
  }
  uint32_t LocalIp() override { return Ip("192.168.77.10"); }
  uint32_t InterfaceOfAddress(uint32_t ip) override { return ip == LocalIp() ? 2 : 0; }
  uint32_t RouteInterface() override { return 2; }
  bool SendArp(uint32_t ip, unsigned char mac[6]) override {
    std::lock_guard<std::mutex> hold(lock);
    ++arpQueries[ip];
    const auto it = answers.find(ip);
    if (it == answers.end()) return false;
    std::memcpy(mac, it->second.data(), 6);
    return true;
  }
  void Stimulate(uint32_t) override {}
  bool Echo(uint32_t) override { return false; }

  std::atomic<uint64_t> now{1000};
  std::mutex lock;
  std::map<uint32_t, std::vector<unsigned char>> answers;
  std::map<uint32_t, int> arpQueries;
};

class ListenObservedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    SetNeighbourSystemForTest(&link);
    ResetObservedIpsForTest();
  }
  void TearDown() override {
    ResetObservedIpsForTest();
    SetNeighbourSystemForTest(nullptr);
  }
  // "ip mac" of record n, or "none" when GetObservedIp gives 0.
  static std::string Record(int32_t n) {
    char ip[32], mac[32];
    std::memset(ip, 'x', sizeof ip);
    std::memset(mac, 'x', sizeof mac);
    if (!GetObservedIp(n, ip, mac)) return std::string("none") + (ip[0] ? "+ip" : "") + (mac[0] ? "+mac" : "");
    return std::string(ip) + " " + mac;
  }

  FakeLink link;
};

TEST_F(ListenObservedTable, ASenderIsRecordedOnceWithTheHardwareAddressOfItsFirstSighting) {
  link.answers[Ip("192.168.77.13")] = {0x00, 0x11, 0x32, 0xab, 0x0c, 0xde};
  RecordObservedIp(Ip("192.168.77.13"));
  RecordObservedIp(Ip("192.168.77.14"));  // silent at its first sighting
  // Heard again on another group and answering now: no second record, no second lookup.
  link.answers[Ip("192.168.77.14")] = {0x00, 0x11, 0x32, 0x00, 0x00, 0x14};
  RecordObservedIp(Ip("192.168.77.13"));
  RecordObservedIp(Ip("192.168.77.14"));
  EXPECT_EQ(ObservedIpCount(), 2);
  EXPECT_EQ(ObservedProcessedCount(), 2);
  EXPECT_EQ(Record(0), "192.168.77.13 00:11:32:AB:0C:DE");
  EXPECT_EQ(Record(1), "192.168.77.14 ");
  EXPECT_EQ(link.arpQueries[Ip("192.168.77.13")], 1);
  EXPECT_EQ(link.arpQueries[Ip("192.168.77.14")], 2);  // two tries, then given up for the run
}

TEST_F(ListenObservedTable, OutOfRangeIndexesGiveNothing) {
  RecordObservedIp(Ip("10.1.2.3"));
  EXPECT_EQ(Record(1), "none");  // both buffers emptied
  char ip[32] = "keep", mac[32] = "keep";
  EXPECT_EQ(GetObservedIp(-1, ip, mac), 0);
  EXPECT_STREQ(ip, "keep");
  EXPECT_STREQ(mac, "keep");
  EXPECT_EQ(Record(0), "10.1.2.3 ");
}

TEST_F(ListenObservedTable, The513thSenderIsIgnored) {
  for (uint32_t i = 0; i < static_cast<uint32_t>(kObservedIpCapacity); ++i)
    RecordObservedIp(htonl(0x0a000001u + i));
  RecordObservedIp(Ip("192.168.77.99"));
  RecordObservedIp(htonl(0x0a000001u));
  EXPECT_EQ(ObservedIpCount(), kObservedIpCapacity);
  EXPECT_EQ(ObservedProcessedCount(), kObservedIpCapacity);
  EXPECT_EQ(Record(kObservedIpCapacity - 1), "10.0.2.0 ");
  EXPECT_EQ(link.arpQueries.count(Ip("192.168.77.99")), 0u);
}

TEST_F(ListenObservedTable, AReaderNeverMeetsAPartlyWrittenRecord) {
  for (uint32_t i = 0; i < 200; ++i)
    link.answers[htonl(0xc0a84d01u + i)] = {0x00, 0x11, 0x32, 0x00, 0x00, static_cast<unsigned char>(i)};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (uint32_t i = 0; i < 200; ++i) RecordObservedIp(htonl(0xc0a84d01u + i));
    done = true;
  });
  int bad = 0;
  while (!done) {
    const int32_t n = ObservedIpCount();
    for (int32_t i = 0; i < n; ++i) {
      char ip[32], mac[32];
      if (!GetObservedIp(i, ip, mac) || std::strncmp(ip, "192.168.77.", 7) != 0) ++bad;
      if (mac[0] && std::strlen(mac) != 17) ++bad;
    }
  }
  writer.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(Record(199), "192.168.77.200 00:11:32:00:00:C7");
}

TEST(ListenThreadControl, StopEndsTheThreadAndAThreadLeftBehindStillEnds) {
  // A stop that waits for a thread which ends once it sees its flag cleared.
  constexpr int kStopWaitMs = static_cast<int>(test::kPatienceMs);
  ListenerThread t;
  std::atomic<int> loops{0};
  ASSERT_TRUE(t.Start([&](std::atomic<bool>& running) {
    while (running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ++loops;
  }));
  EXPECT_TRUE(t.Running());
  // A second start while it runs starts nothing.
  EXPECT_TRUE(t.Start([&](std::atomic<bool>&) { loops += 100; }));
  t.Stop(kStopWaitMs);
  EXPECT_FALSE(t.Running());
  EXPECT_EQ(loops, 1);

  // A body busy past the stop's wait is left behind; the new thread's flag is its own, so the
  // old body still sees its flag cleared and ends.
  std::atomic<bool> release{false}, oldEnded{false};
  ASSERT_TRUE(t.Start([&](std::atomic<bool>& running) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    while (running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    oldEnded = true;
  }));
  constexpr int kShortWaitMs = 100;
  const int64_t took = test::RunEndingWithin(
      kShortWaitMs, "Stop() of a busy body", [&t] { t.Stop(kShortWaitMs); },
      [&release] { release = true; });  // lets a stop that waits for the body end
  EXPECT_LT(took, test::EndsWithinMs(kShortWaitMs));
  ASSERT_TRUE(t.Start([&](std::atomic<bool>& running) {
    while (running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }));
  release = true;
  EXPECT_TRUE(test::WaitUntil([&] { return oldEnded.load(); })) << "awaited the old body's end";
  EXPECT_TRUE(t.Running());
  t.Stop(kStopWaitMs);
}

TEST(ListenThreadControl, AThreadThatGaveUpIsReplacedByTheNextStart) {
  ListenerThread t;
  ASSERT_TRUE(t.Start([](std::atomic<bool>& running) { running = false; }));
  EXPECT_TRUE(test::WaitUntil([&] { return !t.Running(); })) << "awaited the body giving up";
  std::atomic<bool> second{false};
  ASSERT_TRUE(t.Start([&](std::atomic<bool>& running) {
    second = true;
    while (running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }));
  EXPECT_TRUE(test::WaitUntil([&] { return second.load(); })) << "awaited the second body";
  EXPECT_TRUE(t.Running());
  t.Stop(static_cast<int>(test::kPatienceMs));
}

}  // namespace
}  // namespace tarvolis
