// The passive listener in the lab: the hosts that announce themselves on the mDNS, SSDP and
// WS-Discovery groups are recorded with their hardware addresses; datagrams that must not count
// record nothing; the stop closes the groups' sockets within its bound; a restart listens again.
#include "probes/passive_listener.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "probes/engine_core.h"
#include "probes/multicast_discovery.h"
#include "probes/net_socket.h"

namespace tarvolis {
namespace {

using Clock = std::chrono::steady_clock;

// Every record as address -> MacText, and the number of records (repeats would show there).
std::map<std::string, std::string> Observed(int* records = nullptr) {
  std::map<std::string, std::string> seen;
  const int32_t n = ObservedIpCount();
  for (int32_t i = 0; i < n; ++i) {
    char ip[32], mac[32];
    if (GetObservedIp(i, ip, mac)) seen[ip] = mac;
  }
  if (records) *records = n;
  return seen;
}

// Waits at most ms until every address of want is recorded with a hardware address.
bool WaitForResolved(std::initializer_list<const char*> want, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto seen = Observed();
    bool all = true;
    for (const char* ip : want) {
      const auto it = seen.find(ip);
      all = all && it != seen.end() && !it->second.empty();
    }
    if (all) return true;
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// True when a UDP socket without SO_REUSEADDR can bind port: no socket holds it any more.
bool PortFree(int port) {
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  const sockaddr_in any = InetAddress(0, static_cast<uint16_t>(port));
  return fd.valid() && bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
}

class ListenPassiveLab : public ::testing::Test {
 protected:
  void SetUp() override {
    ProbeEngineInit();
    ResetObservedIpsForTest();
  }
  void TearDown() override {
    PassiveListenerStop();
    ResetObservedIpsForTest();
  }
};

TEST_F(ListenPassiveLab, RecordsTheAnnouncersOfTheThreeGroupsOnceWithTheirHardwareAddresses) {
  ASSERT_EQ(PassiveListenerStart(), 1);
  EXPECT_EQ(PassiveListenerStart(), 1);
  // The avahi hosts answer the browse's questions on the mDNS group.
  MdnsBrowse(0);
  ASSERT_TRUE(WaitForResolved({"192.168.77.13", "192.168.77.14", "192.168.77.41"}, 8000));
  // Another round of announcements changes nothing for hosts already recorded.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  int records = 0;
  const auto seen = Observed(&records);
  EXPECT_EQ(records, static_cast<int>(seen.size()));
  EXPECT_EQ(seen.at("192.168.77.13"), "B8:27:EB:13:77:13");  // SSDP NOTIFY
  EXPECT_EQ(seen.at("192.168.77.14"), "00:15:5D:14:77:14");  // WS-Discovery Hello
  EXPECT_EQ(seen.at("192.168.77.41"), "A4:83:E7:41:77:41");  // mDNS answers
  // An oversized datagram and an empty one record nothing.
  EXPECT_EQ(seen.count("192.168.77.15"), 0u);
  EXPECT_EQ(ObservedProcessedCount(), records);
}

TEST_F(ListenPassiveLab, StopClosesTheGroupsWithinItsBoundAndAStartListensAgain) {
  ASSERT_EQ(PassiveListenerStart(), 1);
  ASSERT_TRUE(WaitForResolved({"192.168.77.13"}, 5000));
  const auto before = Clock::now();
  PassiveListenerStop();
  const auto took = Clock::now() - before;
  EXPECT_LT(took, std::chrono::milliseconds(kPassiveStopWaitMs));
  for (int port : {5353, 1900, 3702}) EXPECT_TRUE(PortFree(port)) << port;

  // Stopped means nothing is recorded any more.
  ResetObservedIpsForTest();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(ObservedIpCount(), 0);

  ASSERT_EQ(PassiveListenerStart(), 1);
  EXPECT_TRUE(WaitForResolved({"192.168.77.13", "192.168.77.14"}, 5000));
}

}  // namespace
}  // namespace tarvolis
