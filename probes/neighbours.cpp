#include "probes/neighbours.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "probes/arp.h"
#include "probes/byte_reader.h"
#include "probes/engine_core.h"
#include "probes/icmp.h"
#include "probes/multicast_discovery.h"
#include "probes/net_socket.h"

namespace tarvolis {
namespace {

// The route toward this public address picks the best interface (nothing is sent to it). The
// same address as the engine's routed local address.
constexpr const char* kRouteProbeAddress = "9.9.9.9";

constexpr uint16_t kDiscardPort = 9;
constexpr uint16_t kMdnsPort = 5353;
constexpr uint16_t kSsdpPort = 1900;

// The SSDP search of the stimulation: no user agent.
constexpr char kSsdpSearch[] =
    "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n"
    "ST: ssdp:all\r\n\r\n";
static_assert(sizeof kSsdpSearch - 1 == 94);

constexpr const char* kServicesName = "_services._dns-sd._udp.local";

constexpr int kStimulatedWaitMs = 600;  // after stimulating an unconfirmed entry
constexpr int kEchoLimitMs = 400;
constexpr int kSweepPauseEvery = 16;  // hosts between the short pauses of a sweep round
constexpr int kSweepPauseMs = 4;
constexpr int kSweepSettleMs = 3000;  // for the answers to reach the ARP table

// A netlink request is given up after this long in all.
constexpr int kNetlinkLimitMs = 1000;
// Bounds what one dump may hold (the kernel's table is far smaller by default).
constexpr size_t kMaxNeighbourRows = 65536;
constexpr size_t kMaxArpFileBytes = 4u << 20;

const uint32_t kMask24 = htonl(0xffffff00u);

// ---- Netlink -------------------------------------------------------------------------------------

template <class T>
bool ReadStruct(ByteReader& r, T& v) {
  return r.Bytes(&v, sizeof v);
}

size_t Align4(size_t n) { return (n + 3u) & ~size_t{3}; }

// Walks the netlink messages of one datagram: calls onMessage(header, payload reader) for each
// message of seq. Returns kError for a malformed datagram or an error message, kDone at the end
// of a dump (or an acknowledgement), else what the callback returned for the last message.
template <class OnMessage>
NetlinkParse WalkNetlink(const void* data, size_t len, uint32_t seq, OnMessage onMessage) {
  ByteReader r(data, len);
  NetlinkParse result = NetlinkParse::kMore;
  while (!r.AtEnd()) {
    const size_t start = r.pos();
    nlmsghdr h{};
    if (!ReadStruct(r, h) || h.nlmsg_len < sizeof h || h.nlmsg_len > len - start)
      return NetlinkParse::kError;
    ByteReader payload(static_cast<const uint8_t*>(data) + start + sizeof h, h.nlmsg_len - sizeof h);
    // The next message starts at the aligned length; the last one may end unaligned.
    r.Seek(std::min(len, start + Align4(h.nlmsg_len)));
    if (h.nlmsg_seq != seq) continue;
    if (h.nlmsg_type == NLMSG_DONE) return NetlinkParse::kDone;
    if (h.nlmsg_type == NLMSG_ERROR) {
      int32_t err = 0;
      if (!ReadStruct(payload, err)) return NetlinkParse::kError;
      return err == 0 ? NetlinkParse::kDone : NetlinkParse::kError;
    }
    result = onMessage(h, payload);
    if (result != NetlinkParse::kMore) return result;
  }
  return result;
}

// Walks the attributes left in r; calls onAttr(type, payload reader). False when malformed.
template <class OnAttr>
bool WalkAttributes(ByteReader& r, OnAttr onAttr) {
  while (!r.AtEnd()) {
    const size_t start = r.pos();
    rtattr a{};
    if (!ReadStruct(r, a) || a.rta_len < sizeof a || a.rta_len > r.size() - start) return false;
    std::string_view bytes;
    if (!r.View(bytes, a.rta_len - sizeof a)) return false;
    ByteReader attr(bytes.data(), bytes.size());
    onAttr(a.rta_type, attr);
    if (!r.Seek(std::min(r.size(), start + Align4(a.rta_len)))) return false;
  }
  return r.ok();
}

std::atomic<uint32_t> netlinkSeq{static_cast<uint32_t>(EngineNowMs())};

// Sends one request to the kernel and feeds every reply datagram to parse until it is done.
// False when the socket fails, a reply is truncated or malformed, or the time limit passes.
template <class Parse>
bool NetlinkRequest(void* request, size_t size, Parse parse) {
  SocketFd fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
  if (!fd.valid()) return false;
  auto* h = static_cast<nlmsghdr*>(request);
  h->nlmsg_seq = netlinkSeq.fetch_add(1) + 1;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (sendto(fd.get(), request, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&kernel),
             sizeof kernel) != static_cast<ssize_t>(size))
    return false;
  const Deadline deadline(kNetlinkLimitMs);
  alignas(nlmsghdr) static thread_local unsigned char buf[32768];
  for (;;) {
    const int ev = PollUntil(fd.get(), POLLIN, deadline);
    if (ev <= 0 || !(ev & POLLIN)) return false;
    sockaddr_nl from{};
    iovec iov{buf, sizeof buf};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    const ssize_t n = recvmsg(fd.get(), &msg, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0 || (msg.msg_flags & MSG_TRUNC)) return false;
    if (from.nl_pid != 0) continue;  // only the kernel answers
    const NetlinkParse p = parse(buf, static_cast<size_t>(n), h->nlmsg_seq);
    if (p == NetlinkParse::kDone) return true;
    if (p == NetlinkParse::kError) return false;
  }
}

bool DumpNeighbours(std::vector<NeighbourRow>* rows) {
  struct {
    nlmsghdr h;
    ndmsg m;
  } req{};
  req.h.nlmsg_len = sizeof req;
  req.h.nlmsg_type = RTM_GETNEIGH;
  req.h.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  req.m.ndm_family = AF_INET;
  rows->clear();
  return NetlinkRequest(&req, sizeof req, [rows](const void* d, size_t n, uint32_t seq) {
    return ParseNeighbourDump(d, n, seq, rows);
  });
}

uint32_t RouteInterfaceToward(uint32_t dst) {
  struct {
    nlmsghdr h;
    rtmsg m;
    rtattr a;
    uint32_t dst;
  } req{};
  req.h.nlmsg_len = sizeof req;
  req.h.nlmsg_type = RTM_GETROUTE;
  req.h.nlmsg_flags = NLM_F_REQUEST;
  req.m.rtm_family = AF_INET;
  req.m.rtm_dst_len = 32;
  req.a.rta_len = sizeof req.a + sizeof req.dst;
  req.a.rta_type = RTA_DST;
  req.dst = dst;
  uint32_t index = 0;
  NetlinkRequest(&req, sizeof req, [&index](const void* d, size_t n, uint32_t seq) {
    index = ParseRouteOutputInterface(d, n, seq);
    return NetlinkParse::kDone;
  });
  return index;
}

// ---- The kernel's side --------------------------------------------------------------------------

bool ReadWholeFile(const char* path, std::string* out) {
  FILE* f = std::fopen(path, "re");
  if (!f) return false;
  out->clear();
  char chunk[8192];
  size_t n = 0;
  bool capped = false;
  while (!capped && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    out->append(chunk, n);
    capped = out->size() >= kMaxArpFileBytes;
  }
  const bool ok = !std::ferror(f);
  std::fclose(f);
  // A text cut at the cap ends with a partial line: drop it.
  if (capped) out->resize(out->rfind('\n') == std::string::npos ? 0 : out->rfind('\n') + 1);
  return ok;
}

uint32_t KernelInterfaceIndex(const std::string& name) { return if_nametoindex(name.c_str()); }

void SendStimulation(int fd, uint32_t ip);

class KernelNeighbourSystem final : public NeighbourSystem {
 public:
  uint64_t NowMs() override { return EngineNowMs(); }
  void SleepMs(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  bool NeighbourApiPresent() override {
    SocketFd fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    return fd.valid();
  }
  bool ReadNeighbours(std::vector<NeighbourRow>* rows) override { return DumpNeighbours(rows); }
  bool ReadArpTable(std::vector<ArpRow>* rows) override {
    std::string text;
    if (!ReadWholeFile("/proc/net/arp", &text)) return false;
    *rows = ParseProcNetArp(text, KernelInterfaceIndex);
    return true;
  }
  uint32_t LocalIp() override {
    char text[64];
    uint32_t ip = 0;
    if (!GetRouteLocalIp(text) || !ParseIpv4(text, &ip)) return 0;
    return ip;
  }
  uint32_t InterfaceOfAddress(uint32_t ip) override {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    uint32_t index = 0;
    for (ifaddrs* a = list; a && !index; a = a->ifa_next) {
      if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
      if (reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr == ip)
        index = if_nametoindex(a->ifa_name);
    }
    freeifaddrs(list);
    return index;
  }
  uint32_t RouteInterface() override {
    uint32_t dst = 0;
    ParseIpv4(kRouteProbeAddress, &dst);
    return RouteInterfaceToward(dst);
  }
  bool SendArp(uint32_t ip, unsigned char mac[6]) override {
    return tarvolis::SendArp(ip, mac, kResolveArpWaitMs);
  }
  void Stimulate(uint32_t ip) override {
    SocketFd fd = OpenInetSocket(SOCK_DGRAM);
    if (fd.valid()) SendStimulation(fd.get(), ip);
  }
  bool Echo(uint32_t ip) override {
    char payload[32];
    std::memset(payload, 'x', sizeof payload);
    IcmpEchoReply reply;
    return IcmpEcho(ip, payload, sizeof payload, kEchoLimitMs, &reply);
  }
};

KernelNeighbourSystem& KernelSystem() {
  static auto* system = new KernelNeighbourSystem;  // lives until the process ends
  return *system;
}

std::atomic<NeighbourSystem*> installedSystem{nullptr};

NeighbourSystem& Sys() {
  NeighbourSystem* s = installedSystem.load(std::memory_order_acquire);
  return s ? *s : KernelSystem();
}

// ---- Caches and locks ---------------------------------------------------------------------------

struct ArpTableCache {
  std::recursive_mutex lock;  // ArpCacheLock
  std::vector<ArpRow> rows;
  bool haveCopy = false;
  uint64_t readAtMs = 0;
};

ArpTableCache& ArpCache() {
  static auto* cache = new ArpTableCache;  // never destroyed: threads may outlive main
  return *cache;
}

struct BestIfIndexCache {
  std::mutex lock;
  uint32_t index = 0;
  uint64_t foundAtMs = 0;
};

BestIfIndexCache& BestIfCache() {
  static auto* cache = new BestIfIndexCache;
  return *cache;
}

// -1 not looked up yet, 0 absent, 1 present.
std::atomic<int> neighbourApi{-1};
std::atomic<bool> neighbourApiDisabled{false};

bool ParseIp(const char* text, uint32_t* ip) { return text && ParseIpv4(text, ip); }

void ClearOut(char* out) {
  if (out) out[0] = 0;
}

bool AllZero6(const unsigned char* mac) {
  for (int i = 0; i < 6; ++i)
    if (mac[i]) return false;
  return true;
}

uint8_t LastOctet(uint32_t ip) { return reinterpret_cast<const uint8_t*>(&ip)[3]; }

// A device of the ARP table: a usable unicast address on an entry that is not invalid.
bool UsableArpRow(const ArpRow& row) {
  return row.type != kArpTypeInvalid && IsDeviceMac(row.mac, row.macLen);
}

// What EnumNeighbours hands its callback, copied out before any call is made.
struct Neighbour {
  char ip[16];
  char mac[kMacTextLength + 1];
  int state;
};

// The tests every enumerated neighbour passes: interface and, with a local address, the /24 (the
// network and broadcast addresses of that /24 are never devices).
bool InScope(uint32_t ip, uint32_t ifIndex, uint32_t best, uint32_t subnet) {
  if (best != 0 && ifIndex != best) return false;
  if (subnet == 0) return true;
  return (ip & kMask24) == subnet && LastOctet(ip) != 0 && LastOctet(ip) != 255;
}

Neighbour MakeNeighbour(uint32_t ip, const unsigned char* mac, int state) {
  Neighbour n{};
  FormatIpv4(ip, n.ip);
  FormatMacText(mac, n.mac);
  n.state = state;
  return n;
}

// The mDNS query of the stimulation: the services PTR query asking for a unicast answer.
struct ServicesQuery {
  unsigned char bytes[64];
  size_t size;
};
const ServicesQuery& StimulationQuery() {
  static const ServicesQuery query = [] {
    ServicesQuery q{};
    const int32_t n = BuildMdnsQuery(kServicesName, 1, q.bytes, sizeof q.bytes);
    q.size = n > 0 ? static_cast<size_t>(n) : 0;
    return q;
  }();
  return query;
}

void SendDatagram(int fd, uint32_t ip, uint16_t port, const void* data, size_t size) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = ip;
  sendto(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void SendStimulation(int fd, uint32_t ip) {
  const unsigned char zero = 0;
  SendDatagram(fd, ip, kDiscardPort, &zero, 1);
  SendDatagram(fd, ip, kMdnsPort, StimulationQuery().bytes, StimulationQuery().size);
  SendDatagram(fd, ip, kSsdpPort, kSsdpSearch, sizeof kSsdpSearch - 1);
}

SocketFd OpenSweepSocket() {
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  const int on = 1;
  if (fd.valid() && setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
    fd.Reset();
  return fd;
}

// Sends one datagram of the sweep. Datagrams to hosts that do not answer ARP wait in the kernel
// behind their address resolution and hold the socket's send buffer until it fails (about 3 s);
// once the buffer is full the socket says EAGAIN. The sweep then goes on with a fresh socket:
// the waiting datagrams stay queued (they keep the old socket's memory alive) and nothing blocks.
void SweepSend(SocketFd& fd, uint32_t ip, uint16_t port, const void* data, size_t size) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = ip;
  for (int attempt = 0; attempt < 2 && fd.valid(); ++attempt) {
    const ssize_t n = sendto(fd.get(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS)) return;
    fd = OpenSweepSocket();
  }
}

void SweepStimulate(SocketFd& fd, uint32_t ip) {
  const unsigned char zero = 0;
  SweepSend(fd, ip, kDiscardPort, &zero, 1);
  SweepSend(fd, ip, kMdnsPort, StimulationQuery().bytes, StimulationQuery().size);
  SweepSend(fd, ip, kSsdpPort, kSsdpSearch, sizeof kSsdpSearch - 1);
}

bool CachedArpMac(uint32_t ip, unsigned char mac[6]) {
  const uint32_t best = static_cast<uint32_t>(GetBestIfIndex());
  RefreshArpCache(0);
  ArpTableCache& cache = ArpCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  for (const ArpRow& row : cache.rows) {
    if (row.ip != ip || (best != 0 && row.ifIndex != best) || row.macLen < 6) continue;
    if (!UsableArpRow(row)) continue;
    std::memcpy(mac, row.mac, 6);
    return true;
  }
  return false;
}

int StateOf(uint32_t ip) {
  if (!HasNeighbourApi()) {
    unsigned char mac[6];
    return CachedArpMac(ip, mac) ? kNeighbourReachable : kNeighbourNone;
  }
  std::vector<NeighbourRow> rows;
  if (!Sys().ReadNeighbours(&rows)) return kNeighbourNone;
  const uint32_t best = static_cast<uint32_t>(GetBestIfIndex());
  for (const NeighbourRow& row : rows) {
    if (row.family != AF_INET || row.ip != ip || row.macLen < 6) continue;
    if (best != 0 && row.ifIndex != best) continue;
    return NeighbourStateOfNud(row.nud);
  }
  return kNeighbourNone;
}

// 1 with out = MacText when the cached ARP table holds ip.
bool CachedMacText(uint32_t ip, char* out) {
  unsigned char mac[6];
  if (!CachedArpMac(ip, mac)) return false;
  FormatMacText(mac, out);
  return true;
}

}  // namespace

// ---- Exposed helpers ----------------------------------------------------------------------------

int NeighbourStateOfNud(uint16_t nud) {
  if (nud & NUD_REACHABLE) return kNeighbourReachable;
  if (nud & (NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT)) return kNeighbourOther;
  return kNeighbourNone;
}

bool IsDeviceMac(const unsigned char* mac, uint32_t len) {
  return mac && len >= 6 && !AllZero6(mac) && !(mac[0] & 0x01);
}

NetlinkParse ParseNeighbourDump(const void* data, size_t len, uint32_t seq,
                                std::vector<NeighbourRow>* rows) {
  return WalkNetlink(data, len, seq, [rows](const nlmsghdr& h, ByteReader& r) {
    if (h.nlmsg_type != RTM_NEWNEIGH) return NetlinkParse::kMore;
    ndmsg m{};
    if (!ReadStruct(r, m)) return NetlinkParse::kError;
    NeighbourRow row;
    row.family = m.ndm_family;
    row.ifIndex = m.ndm_ifindex > 0 ? static_cast<uint32_t>(m.ndm_ifindex) : 0;
    row.nud = m.ndm_state;
    row.ndmType = m.ndm_type;
    bool haveDst = false;
    const bool ok = WalkAttributes(r, [&](uint16_t type, ByteReader& value) {
      if (type == NDA_DST && value.size() == 4) {
        haveDst = value.Bytes(&row.ip, 4);
      } else if (type == NDA_LLADDR) {
        row.macLen = static_cast<uint32_t>(value.size());
        value.Bytes(row.mac, std::min(value.size(), sizeof row.mac));
      }
    });
    if (!ok) return NetlinkParse::kError;
    if (haveDst && rows->size() < kMaxNeighbourRows) rows->push_back(row);
    return NetlinkParse::kMore;
  });
}

uint32_t ParseRouteOutputInterface(const void* data, size_t len, uint32_t seq) {
  uint32_t index = 0;
  WalkNetlink(data, len, seq, [&index](const nlmsghdr& h, ByteReader& r) {
    if (h.nlmsg_type != RTM_NEWROUTE) return NetlinkParse::kMore;
    rtmsg m{};
    if (!ReadStruct(r, m)) return NetlinkParse::kError;
    uint32_t oif = 0;
    if (!WalkAttributes(r, [&oif](uint16_t type, ByteReader& value) {
          if (type == RTA_OIF && value.size() == 4) value.Bytes(&oif, 4);
        }))
      return NetlinkParse::kError;
    index = oif;
    return NetlinkParse::kDone;
  });
  return index;
}

std::vector<ArpRow> ParseProcNetArp(std::string_view text, InterfaceIndexOf ifIndexOf) {
  std::vector<ArpRow> rows;
  bool header = true;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (header) {  // "IP address  HW type  Flags  HW address  Mask  Device"
      header = false;
      continue;
    }
    std::string field[6];
    int count = 0;
    size_t i = 0;
    while (i < line.size() && count < 7) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      if (i >= line.size()) break;
      const size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      if (count < 6) field[count] = std::string(line.substr(start, i - start));
      ++count;
    }
    if (count != 6) continue;
    ArpRow row;
    if (!ParseIpv4(field[0].c_str(), &row.ip)) continue;
    unsigned flags = 0;
    char tail = 0;
    if (std::sscanf(field[2].c_str(), "0x%x%c", &flags, &tail) != 1) continue;
    // The hardware address: 1-20 bytes of two hex digits joined by ":".
    const std::string& hw = field[3];
    uint32_t bytes = 0;
    bool good = !hw.empty();
    for (size_t p = 0; good && p < hw.size(); p += 3) {
      unsigned v = 0;
      good = p + 2 <= hw.size() && std::isxdigit(static_cast<unsigned char>(hw[p])) &&
             std::isxdigit(static_cast<unsigned char>(hw[p + 1])) &&
             (p + 2 == hw.size() || hw[p + 2] == ':') && bytes < 20 &&
             std::sscanf(hw.c_str() + p, "%2x", &v) == 1;
      if (good && bytes < sizeof row.mac) row.mac[bytes] = static_cast<unsigned char>(v);
      if (good) ++bytes;
    }
    if (!good) continue;
    row.macLen = bytes;
    row.type = !(flags & ATF_COM) ? kArpTypeInvalid
               : (flags & ATF_PERM) ? kArpTypeStatic
                                    : kArpTypeDynamic;
    row.ifIndex = ifIndexOf ? ifIndexOf(field[5]) : 0;
    rows.push_back(row);
  }
  return rows;
}

WakeSweepPlan ClampWakeSweep(int first, int last, int rounds) {
  return {first < 1 ? 1 : first, last > 254 ? 254 : last, rounds < 1 ? 1 : rounds};
}

std::recursive_mutex& ObservedIpLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

NeighbourSystem& CurrentNeighbourSystem() { return Sys(); }

void SetNeighbourSystemForTest(NeighbourSystem* system) {
  installedSystem.store(system, std::memory_order_release);
  neighbourApi.store(-1);
  {
    ArpTableCache& cache = ArpCache();
    std::lock_guard<std::recursive_mutex> hold(cache.lock);
    cache.rows.clear();
    cache.haveCopy = false;
    cache.readAtMs = 0;
  }
  BestIfIndexCache& best = BestIfCache();
  std::lock_guard<std::mutex> hold(best.lock);
  best.index = 0;
  best.foundAtMs = 0;
}

void DisableNeighbourApiForTest(bool disabled) { neighbourApiDisabled.store(disabled); }

}  // namespace tarvolis

// ---- Exports ------------------------------------------------------------------------------------

using namespace tarvolis;

extern "C" {

void GetLocalIpString(char* out) {
  if (!out) return;
  out[0] = 0;
  const uint32_t ip = Sys().LocalIp();
  if (ip != 0 && ip != 0xffffffffu) FormatIpv4(ip, out);
}

int GetBestIfIndex(void) {
  NeighbourSystem& sys = Sys();
  BestIfIndexCache& cache = BestIfCache();
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.index != 0 && sys.NowMs() - cache.foundAtMs < kBestIfIndexMaxAgeMs)
      return static_cast<int>(cache.index);
  }
  // Computed without the lock: a concurrent caller may do the same, which does no harm.
  uint32_t index = 0;
  const uint32_t local = sys.LocalIp();
  if (local != 0 && local != 0xffffffffu) index = sys.InterfaceOfAddress(local);
  if (index == 0) index = sys.RouteInterface();
  std::lock_guard<std::mutex> hold(cache.lock);
  cache.index = index;
  cache.foundAtMs = sys.NowMs();
  return static_cast<int>(index);
}

void RefreshArpCache(int force) {
  NeighbourSystem& sys = Sys();
  ArpTableCache& cache = ArpCache();
  std::lock_guard<std::recursive_mutex> hold(cache.lock);
  const uint64_t now = sys.NowMs();
  if (!force && cache.haveCopy && now - cache.readAtMs < kArpTableMaxAgeMs) return;
  // A table that cannot be read leaves the copy empty: lookups then find nothing.
  if (!sys.ReadArpTable(&cache.rows)) cache.rows.clear();
  cache.haveCopy = true;
  cache.readAtMs = now;
}

int ArpCacheMac(const char* ip, char* out) {
  ClearOut(out);
  uint32_t addr = 0;
  if (!out || !ParseIp(ip, &addr)) return 0;
  return CachedMacText(addr, out) ? 1 : 0;
}

int HasNeighbourApi(void) {
  if (neighbourApiDisabled.load()) return 0;
  int state = neighbourApi.load();
  if (state < 0) {
    // Concurrent first callers may both look; they find the same answer.
    state = Sys().NeighbourApiPresent() ? 1 : 0;
    neighbourApi.store(state);
  }
  return state;
}

int NeighbourState(const char* ip) {
  HasNeighbourApi();
  uint32_t addr = 0;
  if (!ParseIp(ip, &addr)) return kNeighbourNone;
  return StateOf(addr);
}

void StimulateHost(int socket, uint32_t ip) {
  if (socket >= 0) SendStimulation(socket, ip);
}

void StimulateIp(const char* ip) {
  uint32_t addr = 0;
  if (ParseIp(ip, &addr)) Sys().Stimulate(addr);
}

int ResolveMac(const char* ip, char* out, int tries, int gapMs) {
  ClearOut(out);
  if (!out) return 0;
  NeighbourSystem& sys = Sys();
  const int state = NeighbourState(ip);
  uint32_t addr = 0;
  if (!ParseIp(ip, &addr)) return 0;
  if (state == kNeighbourReachable && CachedMacText(addr, out)) return 1;
  if (state == kNeighbourOther) {
    // An entry that is not confirmed: make the host talk, then look again.
    sys.Stimulate(addr);
    sys.SleepMs(kStimulatedWaitMs);
    if (StateOf(addr) == kNeighbourReachable && CachedMacText(addr, out)) return 1;
    if (sys.Echo(addr) && CachedMacText(addr, out)) return 1;
  }
  const int attempts = tries < 1 ? 1 : tries;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    unsigned char mac[6] = {};
    // An answer while the neighbour entry is still unconfirmed does not count.
    if (sys.SendArp(addr, mac) && IsDeviceMac(mac, 6) && StateOf(addr) != kNeighbourOther) {
      FormatMacText(mac, out);
      return 1;
    }
    if (attempt == attempts) break;
    sys.Stimulate(addr);
    sys.SleepMs(gapMs);
    if (StateOf(addr) == kNeighbourReachable && CachedMacText(addr, out)) return 1;
  }
  ClearOut(out);
  return 0;
}

void EnumNeighbours(NeighbourCallback cb) {
  if (!cb) return;
  NeighbourSystem& sys = Sys();
  const bool api = HasNeighbourApi() != 0;
  const uint32_t best = static_cast<uint32_t>(GetBestIfIndex());
  const uint32_t local = sys.LocalIp();
  const uint32_t subnet = (local != 0 && local != 0xffffffffu) ? (local & kMask24) : 0;

  // Rows are copied first and the callback runs with no engine lock held, so a callback that
  // takes an application mutex cannot deadlock against a thread holding it and waiting here.
  std::vector<Neighbour> found;
  std::vector<NeighbourRow> rows;
  if (api && sys.ReadNeighbours(&rows) && !rows.empty()) {
    for (const NeighbourRow& row : rows) {
      if (row.family != AF_INET || !IsDeviceMac(row.mac, row.macLen)) continue;
      if (!InScope(row.ip, row.ifIndex, best, subnet)) continue;
      const int state = NeighbourStateOfNud(row.nud);
      if (state != kNeighbourNone) found.push_back(MakeNeighbour(row.ip, row.mac, state));
    }
  } else {
    RefreshArpCache(1);
    ArpTableCache& cache = ArpCache();
    std::lock_guard<std::recursive_mutex> hold(cache.lock);
    for (const ArpRow& row : cache.rows) {
      if (!UsableArpRow(row) || !InScope(row.ip, row.ifIndex, best, subnet)) continue;
      const int state = row.type == kArpTypeStatic ? kNeighbourOther : kNeighbourReachable;
      found.push_back(MakeNeighbour(row.ip, row.mac, state));
    }
  }
  for (const Neighbour& n : found) cb(n.ip, n.mac, n.state);
}

int TcpConnectState(const char* ip, int port, int ms) {
  uint32_t addr = 0;
  if (!ParseIp(ip, &addr) || port < 1 || port > 65535) return 0;
  switch (ConnectTcp(addr, static_cast<uint16_t>(port), ms)) {
    case ConnectResult::kConnected:
      return 1;
    case ConnectResult::kRefused:
      return 2;
    default:
      return 0;
  }
}

int WakeSweep(const char* prefix, int first, int last, int rounds, int gapMs) {
  NeighbourSystem& sys = Sys();
  SocketFd fd = OpenSweepSocket();
  if (!fd.valid()) return 0;
  const WakeSweepPlan plan = ClampWakeSweep(first, last, rounds);
  const std::string base = prefix ? prefix : "";
  for (int round = 0; round < plan.rounds; ++round) {
    for (int h = plan.first; h <= plan.last; ++h) {
      uint32_t ip = 0;
      if (ParseIpv4((base + std::to_string(h)).c_str(), &ip)) SweepStimulate(fd, ip);
      if (h % kSweepPauseEvery == 0) sys.SleepMs(kSweepPauseMs);
    }
    if (round + 1 < plan.rounds) sys.SleepMs(gapMs);
  }
  fd.Reset();
  sys.SleepMs(kSweepSettleMs);

  uint32_t gateway = 0;
  if (!ParseIpv4((base + "1").c_str(), &gateway)) return 0;
  std::vector<ArpRow> rows;
  if (!sys.ReadArpTable(&rows)) return 0;
  int count = 0;
  for (const ArpRow& row : rows) {
    const uint8_t octet = LastOctet(row.ip);
    if (row.macLen >= 6 && row.type != kArpTypeInvalid && (row.ip & kMask24) == (gateway & kMask24) &&
        octet >= 1 && octet <= 254)
      ++count;
  }
  return count;
}

}  // extern "C"
