// The engine's link-layer side: the IPv4 neighbour table, hardware-address resolution, host
// stimulation, the TCP answer test and the wake sweep over the local /24.
//
// Linux layer: the neighbour table is read through netlink RTM_GETNEIGH (the "neighbour API"),
// the ARP table from /proc/net/arp (cached 800 ms), the best interface is the one holding the
// routed local address (cached 3000 ms), the ARP query goes through probes/arp.h and the echo
// through probes/icmp.h. Exports follow the engine's calling convention (probes/engine_core.h).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

extern "C" {

// Neighbour-state value: 2 reachable now, 1 an entry exists but is probed, delayed, stale or
// permanent, 0 no usable entry.
enum : int { kNeighbourNone = 0, kNeighbourOther = 1, kNeighbourReachable = 2 };

// Called once per accepted neighbour with its dotted IPv4 text, MacText and state (1 or 2), on
// the caller's thread, with no engine lock held.
typedef void (*NeighbourCallback)(const char* ip, const char* mac, int state);

// Walks the neighbour table (the ARP table when the neighbour API is missing or fails) and calls
// cb for every neighbour of the best interface and the local /24 with a usable unicast address.
void EnumNeighbours(NeighbourCallback cb);

// Resolves ip to its hardware address. out holds at least 18 bytes; 1 with the MacText in out,
// 0 with "". tries below 1 count as 1; gapMs is the pause between attempts.
int ResolveMac(const char* ip, char* out, int tries, int gapMs);

// 1 when the neighbour API (netlink) is available, else 0. Looked up once per run.
int HasNeighbourApi(void);

// 0, 1 or 2 for ip (see the neighbour-state value). Reads the neighbour table on every call.
int NeighbourState(const char* ip);

// 1 connected, 2 refused (the host answered with a reset), 0 no answer within ms or no socket.
int TcpConnectState(const char* ip, int port, int ms);

// Stimulates hosts prefix+first .. prefix+last (clamped to 1..254) rounds times (at least 1),
// gapMs between rounds, then waits 3000 ms and returns the number of ARP-table rows of the /24.
// prefix is the local IPv4 text up to and including its last ".".
int WakeSweep(const char* prefix, int first, int last, int rounds, int gapMs);

// Sends three datagrams to ip (network order) through the open UDP socket: one zero byte to
// port 9, an mDNS service query to 5353 and an SSDP M-SEARCH to 1900. Results are not checked.
void StimulateHost(int socket, uint32_t ip);

// StimulateHost through a fresh UDP socket; nothing when ip does not parse.
void StimulateIp(const char* ip);

// Looks ip up in the cached ARP table (best interface only). out holds at least 18 bytes; 1 with
// the MacText, 0 with "".
int ArpCacheMac(const char* ip, char* out);

// Re-reads the ARP table when force is set, when there is no copy yet or when the copy is at
// least 800 ms old.
void RefreshArpCache(int force);

// Interface index of the routed local address, 0 when unknown; a non-zero index is reused for
// 3000 ms.
int GetBestIfIndex(void);

// The routed local address as dotted text into out (at least 16 bytes), "" when there is none.
void GetLocalIpString(char* out);

}  // extern "C"

namespace tarvolis {

// Ages of the two caches.
inline constexpr uint64_t kArpTableMaxAgeMs = 800;
inline constexpr uint64_t kBestIfIndexMaxAgeMs = 3000;
// The wait of one ARP query made by ResolveMac.
inline constexpr int kResolveArpWaitMs = 300;

// A row of the ARP table. type: 1 other, 2 invalid, 3 dynamic, 4 static.
enum : uint32_t { kArpTypeOther = 1, kArpTypeInvalid = 2, kArpTypeDynamic = 3, kArpTypeStatic = 4 };
struct ArpRow {
  uint32_t ifIndex = 0;
  uint32_t ip = 0;  // network order
  uint32_t macLen = 0;
  unsigned char mac[8] = {};
  uint32_t type = kArpTypeOther;
};

// A row of the netlink neighbour dump. nud is the kernel's NUD_* bit set, ndmType its route type.
struct NeighbourRow {
  int family = 0;
  uint32_t ip = 0;  // network order
  uint32_t ifIndex = 0;
  uint32_t macLen = 0;
  unsigned char mac[8] = {};
  uint16_t nud = 0;
  uint8_t ndmType = 0;
};

// The neighbour-state value of a NUD state: REACHABLE 2; STALE, DELAY, PROBE, PERMANENT 1;
// everything else (NOARP, INCOMPLETE, FAILED, NONE) 0.
int NeighbourStateOfNud(uint16_t nud);

// True for a hardware address that can be a device: at least 6 bytes, not all zero, unicast
// (group bit clear, which also refuses the broadcast address).
bool IsDeviceMac(const unsigned char* mac, uint32_t len);

// Netlink neighbour dump parsing: the messages of one received datagram. Rows of RTM_NEWNEIGH
// messages of the given sequence number are appended. kDone at NLMSG_DONE, kError for an error
// message or a malformed datagram (rows already appended stay), kMore when the dump goes on.
enum class NetlinkParse { kMore, kDone, kError };
NetlinkParse ParseNeighbourDump(const void* data, size_t len, uint32_t seq,
                                std::vector<NeighbourRow>* rows);

// Route reply parsing: the output interface (RTA_OIF) of the RTM_NEWROUTE message of seq; 0 when
// there is none or the datagram is malformed.
uint32_t ParseRouteOutputInterface(const void* data, size_t len, uint32_t seq);

// /proc/net/arp parsing. ifIndexOf turns a device name into its interface index (0 unknown).
// Lines that do not parse are skipped.
using InterfaceIndexOf = uint32_t (*)(const std::string& name);
std::vector<ArpRow> ParseProcNetArp(std::string_view text, InterfaceIndexOf ifIndexOf);

// The wake sweep's arguments after clamping: first at least 1, last at most 254, rounds at
// least 1 (first > last sweeps nothing).
struct WakeSweepPlan {
  int first;
  int last;
  int rounds;
};
WakeSweepPlan ClampWakeSweep(int first, int last, int rounds);

// The lock of the passive listener's observed-address table; created with ArpCacheLock.
std::recursive_mutex& ObservedIpLock();

// What the neighbour operations ask of the system. The default talks to the kernel; tests
// install a fake so the logic runs without a network.
class NeighbourSystem {
 public:
  virtual ~NeighbourSystem() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(int ms) = 0;
  // True when the netlink neighbour dump can be used at all (asked once per run).
  virtual bool NeighbourApiPresent() = 0;
  // The IPv4 neighbour dump; false when it fails.
  virtual bool ReadNeighbours(std::vector<NeighbourRow>* rows) = 0;
  // The ARP table; false when it cannot be read.
  virtual bool ReadArpTable(std::vector<ArpRow>* rows) = 0;
  // The routed local address (network order), 0 when there is none.
  virtual uint32_t LocalIp() = 0;
  // Index of the interface holding address ip (network order), 0 when none.
  virtual uint32_t InterfaceOfAddress(uint32_t ip) = 0;
  // Index of the interface of the route toward the public resolver address, 0 when none.
  virtual uint32_t RouteInterface() = 0;
  // One ARP query: true with mac filled when an answer arrived within the wait.
  virtual bool SendArp(uint32_t ip, unsigned char mac[6]) = 0;
  // StimulateIp for ip (network order).
  virtual void Stimulate(uint32_t ip) = 0;
  // One ICMP echo (32 bytes of "x", 400 ms): true when a reply arrived.
  virtual bool Echo(uint32_t ip) = 0;
};

// The system in use (the kernel's unless a test installed another).
NeighbourSystem& CurrentNeighbourSystem();

// Test support: installs a system (null restores the kernel's) and forgets every cache and the
// one-time neighbour-API lookup.
void SetNeighbourSystemForTest(NeighbourSystem* system);
// Test support: with disabled set, HasNeighbourApi reports 0 and every operation takes the
// ARP-table path, whatever the system offers.
void DisableNeighbourApiForTest(bool disabled);

}  // namespace tarvolis
