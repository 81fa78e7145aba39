// The passive listener in the lab: the hosts that announce themselves on the mDNS, SSDP and
// WS-Discovery groups are recorded with their hardware addresses; datagrams that must not count
// record nothing, forged senders from outside the /24 included, and nothing is sent to those;
// the stop closes the groups' sockets within its bound; a restart listens again.
#include "probes/passive_listener.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "probes/engine_core.h"
#include "probes/multicast_discovery.h"
#include "probes/net_socket.h"
#include "tests/support/lab_guard.h"
#include "tests/support/time_limits.h"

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

// Waits until every address of want is recorded with a hardware address; false with what was
// missing added to the failure when the patience ran out.
testing::AssertionResult WaitForResolved(std::initializer_list<const char*> want) {
  std::string missing;
  const bool all = test::WaitUntil([&] {
    const auto seen = Observed();
    missing.clear();
    for (const char* ip : want) {
      const auto it = seen.find(ip);
      if (it == seen.end() || it->second.empty()) missing += std::string(" ") + ip;
    }
    return missing.empty();
  }, test::kPatienceMs, 50);
  if (all) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "not recorded with a hardware address within "
                                     << test::kPatienceMs << " ms:" << missing;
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
  ASSERT_TRUE(WaitForResolved({"192.168.77.13", "192.168.77.14", "192.168.77.41"}));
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

// The lab's name: the scanner namespace's name without "-scan".
std::string LabName() {
  const char* scanner = std::getenv("TARVOLIS_LAB_SCANNER");
  const std::string ns = scanner && *scanner ? scanner : test::kLabScannerNamespace;
  return ns.substr(0, ns.rfind("-scan"));
}

// Lines of a file; 0 when it cannot be read.
int LineCount(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

TEST_F(ListenPassiveLab, ForgedSendersFromOutsideTheSubnetAreNeitherRecordedNorProbed) {
  ASSERT_TRUE(test::InLabScannerNamespace());
  const std::string lab = LabName();
  const std::string capture = "/tmp/tarvolis-forged-" + std::to_string(getpid());
  // Everything that reaches the gateway for the forged addresses (it forwards nothing, so all
  // traffic toward them ends there).
  const std::string filter = "dst net 203.0.113.0/24 or dst net 198.51.100.0/24 or dst net 192.168.78.0/24";
  const pid_t tcpdump = fork();
  if (tcpdump == 0) {
    freopen((capture + ".txt").c_str(), "w", stdout);
    freopen((capture + ".err").c_str(), "w", stderr);
    execlp("ip", "ip", "netns", "exec", (lab + "-gw").c_str(), "tcpdump", "-i", "eth0", "-n", "-l",
           "-U", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(tcpdump, 0);
  test::WaitUntil([&] { return LineCount(capture + ".err") > 0; }, test::kPatienceMs, 50);
  ASSERT_GT(LineCount(capture + ".err"), 0) << "tcpdump did not start at the gateway";

  ASSERT_EQ(PassiveListenerStart(), 1);
  // From the noisy host: mDNS and SSDP datagrams whose source is a public address, another
  // address of the same /16, and the /24's broadcast address.
  const std::string forge = "ip netns exec " + lab + "-noisy15 /usr/bin/python3 " +
                            std::string(TARVOLIS_FIXTURES) + "/listen/forge.py 10" +
                            " 203.0.113.7:224.0.0.251:5353 198.51.100.9:239.255.255.250:1900" +
                            " 192.168.78.5:224.0.0.251:5353 192.168.77.255:239.255.255.250:1900";
  ASSERT_EQ(std::system(forge.c_str()), 0);
  // The real multicast-only host is still heard afterwards, and a MAC lookup would have gone out
  // for a forged record well within this wait.
  EXPECT_TRUE(WaitForResolved({"192.168.77.13"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  const auto seen = Observed();
  for (const char* forged : {"203.0.113.7", "198.51.100.9", "192.168.78.5", "192.168.77.255"})
    EXPECT_EQ(seen.count(forged), 0u) << forged;
  for (const auto& [ip, mac] : seen) EXPECT_EQ(ip.rfind("192.168.77.", 0), 0u) << ip;

  PassiveListenerStop();
  kill(tcpdump, SIGINT);
  waitpid(tcpdump, nullptr, 0);
  // One line per packet ("... IP a.b.c.d.port > w.x.y.z.port: ..."); tcpdump ends with a blank.
  std::ifstream packets(capture + ".txt");
  int sent = 0;
  for (std::string line; std::getline(packets, line);)
    if (line.find(" > ") != std::string::npos) {
      ++sent;
      ADD_FAILURE() << "toward a forged sender: " << line;
      if (sent > 5) break;
    }
  EXPECT_EQ(sent, 0);
  std::remove((capture + ".txt").c_str());
  std::remove((capture + ".err").c_str());
}

TEST_F(ListenPassiveLab, StopClosesTheGroupsWithinItsBoundAndAStartListensAgain) {
  ASSERT_EQ(PassiveListenerStart(), 1);
  ASSERT_TRUE(WaitForResolved({"192.168.77.13"}));
  const auto before = Clock::now();
  PassiveListenerStop();
  EXPECT_LT(test::MsSince(before), test::EndsWithinMs(kPassiveStopWaitMs));
  for (int port : {5353, 1900, 3702}) EXPECT_TRUE(PortFree(port)) << port;

  // Stopped means nothing is recorded any more.
  ResetObservedIpsForTest();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(ObservedIpCount(), 0);

  ASSERT_EQ(PassiveListenerStart(), 1);
  EXPECT_TRUE(WaitForResolved({"192.168.77.13", "192.168.77.14"}));
}

}  // namespace
}  // namespace tarvolis
