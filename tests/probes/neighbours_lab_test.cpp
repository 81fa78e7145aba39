// The neighbour operations against the lab's hosts (tools/lab/devices/30-neighbours.sh):
// nbopen .30 (TCP 7030 open, other ports refused), nbcount .31 (counts the stimulation's
// datagrams), nbstale .32 (counts discard datagrams), nbsilent .33 (answers ARP, drops IPv4);
// .38 is absent. Neighbour entries are set with `ip neigh` in the scanner's namespace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "probes/net_socket.h"
#include "probes/neighbours.h"
#include "tests/probes/neighbours_lab_ip.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

constexpr const char* kOpen = "192.168.77.30";
constexpr const char* kOpenMac = "DC:A6:32:4E:77:30";
constexpr const char* kCount = "192.168.77.31";
constexpr const char* kStale = "192.168.77.32";
constexpr const char* kStaleMac = "AC:84:C6:11:77:32";
constexpr const char* kSilent = "192.168.77.33";
constexpr const char* kAbsent = "192.168.77.38";
constexpr const char* kPrefix = "192.168.77.";

using test::EndsWithinMs;
using test::RunIp;
using test::WaitUntil;

// WakeSweep's wait for the answers after the last round, and its short pauses: 4 ms after every
// 16th host, at most 64 ms a round.
constexpr int64_t kSweepSettleMs = 3000;
constexpr int64_t kSweepPausesPerRoundMs = 64;
// A pause between ResolveMac's tries so long that an answer to the first try is never mistaken
// for one to a retry, however busy the machine.
constexpr int kLongRetryGapMs = 10000;

void SetNeighbour(const char* ip, const char* mac, const char* nud) {
  ASSERT_EQ(RunIp({"neigh", "replace", ip, "lladdr", mac, "dev", "eth0", "nud", nud}), 0) << ip << " " << nud;
}
void ForgetNeighbour(const char* ip) { RunIp({"neigh", "del", ip, "dev", "eth0"}); }

// The state folder of a lab device: the scanner's namespace is "<lab>-scan".
std::string DeviceFile(const char* device, const std::string& file) {
  std::string ns = std::getenv("TARVOLIS_LAB_SCANNER") ? std::getenv("TARVOLIS_LAB_SCANNER") : "tvl-scan";
  const std::string lab = ns.substr(0, ns.rfind("-scan"));
  return "/var/lib/tarvolis-lab/" + lab + "/" + device + "/" + file;
}

long FileSize(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The last n bytes of a file ("" when it is shorter).
std::string Tail(const std::string& path, long n) {
  std::ifstream in(path, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return static_cast<long>(all.size()) < n ? "" : all.substr(all.size() - static_cast<size_t>(n));
}

// Datagrams that reached one of nbcount's ports: the discard port gets 1 byte, mDNS 46, SSDP 94.
struct Counts {
  long discard, mdns, ssdp;
};
Counts CountAt(const char* device) {
  return {FileSize(DeviceFile(device, "count-9")), FileSize(DeviceFile(device, "count-5353")) / 46,
          FileSize(DeviceFile(device, "count-1900")) / 94};
}

class NeighLab : public testing::Test {
 protected:
  void SetUp() override {
    DisableNeighbourApiForTest(false);
    SetNeighbourSystemForTest(nullptr);  // fresh caches
  }
  void TearDown() override { DisableNeighbourApiForTest(false); }
  static std::string Resolve(const char* ip, int* result, uint64_t* ms, int gapMs = 300) {
    char out[32] = "junk";
    const uint64_t start = EngineNowMs();
    *result = ResolveMac(ip, out, 2, gapMs);
    *ms = EngineNowMs() - start;
    return out;
  }
};

TEST_F(NeighLab, ResolvesLiveHostAndGivesUpOnAbsentOne) {
  for (const bool api : {true, false}) {
    DisableNeighbourApiForTest(!api);
    ForgetNeighbour(kOpen);
    RefreshArpCache(1);
    int r = 0;
    uint64_t ms = 0;
    EXPECT_EQ(Resolve(kOpen, &r, &ms, kLongRetryGapMs), kOpenMac) << "api " << api;
    EXPECT_EQ(r, 1);
    EXPECT_LT(ms, static_cast<uint64_t>(kLongRetryGapMs)) << "a live host answers the first query";

    ForgetNeighbour(kAbsent);
    EXPECT_EQ(Resolve(kAbsent, &r, &ms), "") << "api " << api;
    EXPECT_EQ(r, 0);
    // Two queries of 300 ms and one 300 ms pause, plus the packet sockets' set-up.
    EXPECT_GE(ms, 850u);
    EXPECT_LT(ms, static_cast<uint64_t>(EndsWithinMs(2 * kResolveArpWaitMs + 300)));
  }
}

TEST_F(NeighLab, StaleEntryIsStimulatedBeforeAsking) {
  SetNeighbour(kStale, "ac:84:c6:11:77:32", "stale");
  const long before = FileSize(DeviceFile("nbstale", "count-9"));
  ASSERT_GE(before, 0);
  int r = 0;
  uint64_t ms = 0;
  EXPECT_EQ(Resolve(kStale, &r, &ms), kStaleMac);
  EXPECT_EQ(r, 1);
  EXPECT_GE(ms, 600u) << "the stimulation's pause comes first";
  EXPECT_TRUE(WaitUntil([&] { return FileSize(DeviceFile("nbstale", "count-9")) > before; }))
      << "the stimulation never reached the host: count-9 stayed at " << before << " bytes";
  ForgetNeighbour(kStale);
}

TEST_F(NeighLab, NeighbourStatesFollowTheKernelTable) {
  ASSERT_EQ(HasNeighbourApi(), 1);
  SetNeighbour(kOpen, "dc:a6:32:4e:77:30", "reachable");
  SetNeighbour(kStale, "ac:84:c6:11:77:32", "stale");
  SetNeighbour(kSilent, "00:1b:63:84:77:33", "permanent");
  SetNeighbour("192.168.77.37", "00:1b:63:84:77:37", "noarp");
  ForgetNeighbour(kAbsent);
  EXPECT_EQ(NeighbourState(kOpen), 2);
  EXPECT_EQ(NeighbourState(kStale), 1);
  EXPECT_EQ(NeighbourState(kSilent), 1);
  EXPECT_EQ(NeighbourState("192.168.77.37"), 0);
  EXPECT_EQ(NeighbourState(kAbsent), 0);

  // From the ARP table alone every complete entry counts as reachable, the permanent one too.
  DisableNeighbourApiForTest(true);
  RefreshArpCache(1);
  EXPECT_EQ(HasNeighbourApi(), 0);
  EXPECT_EQ(NeighbourState(kSilent), 2);
  EXPECT_EQ(NeighbourState(kStale), 2);
  EXPECT_EQ(NeighbourState(kAbsent), 0);
  for (const char* ip : {kOpen, kStale, kSilent, "192.168.77.37"}) ForgetNeighbour(ip);
}

std::vector<std::string> listed;
void Collect(const char* ip, const char* mac, int state) {
  listed.push_back(std::string(ip) + " " + mac + " " + std::to_string(state));
}

TEST_F(NeighLab, EnumerationListsOnlyDevicesOfTheLocalSubnet) {
  SetNeighbour(kOpen, "dc:a6:32:4e:77:30", "reachable");
  SetNeighbour(kSilent, "00:1b:63:84:77:33", "permanent");
  SetNeighbour("192.168.77.255", "ff:ff:ff:ff:ff:ff", "permanent");
  SetNeighbour("10.9.9.9", "00:1b:63:84:09:09", "permanent");
  for (const bool api : {true, false}) {
    DisableNeighbourApiForTest(!api);
    listed.clear();
    EnumNeighbours(Collect);
    const std::set<std::string> got(listed.begin(), listed.end());
    EXPECT_TRUE(got.count(std::string(kOpen) + " " + kOpenMac + " 2")) << "api " << api;
    EXPECT_TRUE(got.count(std::string(kSilent) + " 00:1B:63:84:77:33 1")) << "api " << api;
    for (const std::string& line : listed) {
      EXPECT_EQ(line.rfind(kPrefix, 0), 0u) << line;
      EXPECT_EQ(line.find("192.168.77.255"), std::string::npos) << line;
      EXPECT_EQ(line.find("FF:FF:FF:FF:FF:FF"), std::string::npos) << line;
    }
  }
  for (const char* ip : {kOpen, kSilent, "192.168.77.255", "10.9.9.9"}) ForgetNeighbour(ip);
}

TEST_F(NeighLab, TcpConnectStateTellsOpenRefusedAndSilent) {
  EXPECT_EQ(TcpConnectState(kOpen, 7030, 700), 1);
  EXPECT_EQ(TcpConnectState(kOpen, 7031, 700), 2);
  constexpr int kLimitMs = 250;
  for (const char* ip : {kSilent, kAbsent}) {
    const uint64_t start = EngineNowMs();
    EXPECT_EQ(TcpConnectState(ip, 7030, kLimitMs), 0) << ip;
    const uint64_t ms = EngineNowMs() - start;
    EXPECT_GE(ms, 240u) << ip;
    EXPECT_LT(ms, static_cast<uint64_t>(EndsWithinMs(kLimitMs))) << ip;
  }
}

// Three datagrams per host and round; the clamped sweep covers 1-254 once.
TEST_F(NeighLab, WakeSweepSendsThreeDatagramsPerHostAndRound) {
  const struct {
    int first, last, rounds, gap;
    long perPort;
    const char* what;
  } cases[] = {{31, 31, 2, 100, 2, "one host, two rounds"},
               {0, 300, 0, 1000, 1, "clamped to 1-254, one round"},
               {1, 254, 2, 0, 2, "two full rounds: the send buffer fills behind absent hosts"},
               {200, 100, 3, 0, 0, "first above last: nothing"}};
  for (const auto& c : cases) {
    const Counts before = CountAt("nbcount");
    const uint64_t start = EngineNowMs();
    const int rows = WakeSweep(kPrefix, c.first, c.last, c.rounds, c.gap);
    const uint64_t ms = EngineNowMs() - start;
    // The host's counter files may lag behind the datagrams on a busy machine: wait for them.
    Counts after{};
    WaitUntil([&] {
      after = CountAt("nbcount");
      return after.discard - before.discard >= c.perPort && after.mdns - before.mdns >= c.perPort &&
             after.ssdp - before.ssdp >= c.perPort;
    });
    EXPECT_EQ(after.discard - before.discard, c.perPort) << c.what;
    EXPECT_EQ(after.mdns - before.mdns, c.perPort) << c.what;
    EXPECT_EQ(after.ssdp - before.ssdp, c.perPort) << c.what;
    const int64_t rounds = std::max(c.rounds, 1);
    const int64_t limitMs = kSweepSettleMs + (rounds - 1) * c.gap + rounds * kSweepPausesPerRoundMs;
    EXPECT_GE(ms, 3000u) << c.what;
    EXPECT_LT(ms, static_cast<uint64_t>(EndsWithinMs(limitMs))) << c.what;
    if (c.perPort > 0) {
      EXPECT_GE(rows, 1) << c.what;
    }
  }
  // What arrived is exactly the stimulation: the mDNS services query and the SSDP search.
  const std::string mdns = Tail(DeviceFile("nbcount", "count-5353"), 46);
  EXPECT_EQ(mdns, std::string("\0\0\0\0\0\1\0\0\0\0\0\0\x09_services\x07_dns-sd\x04_udp\x05local\0"
                              "\0\x0c\x80\x01",
                              46));
  EXPECT_EQ(Tail(DeviceFile("nbcount", "count-1900"), 94),
            "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n"
            "ST: ssdp:all\r\n\r\n");
  EXPECT_EQ(Tail(DeviceFile("nbcount", "count-9"), 1), std::string(1, '\0'));
}

}  // namespace
}  // namespace tarvolis
