#include "probes/arp.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "probes/byte_reader.h"
#include "probes/net_socket.h"
#include "probes/privileged_sockets.h"

namespace tarvolis {
namespace {

constexpr int kRequestIntervalMs = 300;
constexpr int kTablePollMs = 50;
constexpr uint16_t kDiscardPort = 9;

struct RouteInterface {
  int index = 0;
  uint32_t localIp = 0;  // network order
  uint32_t mask = 0;
  unsigned char mac[6] = {};
  bool haveMac = false;
};

bool AllZero(const unsigned char* mac) {
  for (int i = 0; i < 6; ++i)
    if (mac[i]) return false;
  return true;
}

// The interface holding the route's source address, with its mask and hardware address. Plain
// ioctls on stack buffers: nothing is allocated on the probe path.
bool FindRouteInterface(uint32_t ip, RouteInterface* out) {
  uint32_t local = 0;
  if (!SourceAddressToward(ip, kDiscardPort, &local)) return false;
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  if (!fd.valid()) return false;
  ifreq list[64];
  ifconf conf{};
  conf.ifc_len = sizeof list;
  conf.ifc_req = list;
  if (ioctl(fd.get(), SIOCGIFCONF, &conf) != 0) return false;
  const int count = conf.ifc_len / static_cast<int>(sizeof(ifreq));
  for (int i = 0; i < count; ++i) {
    if (list[i].ifr_addr.sa_family != AF_INET) continue;
    if (reinterpret_cast<sockaddr_in*>(&list[i].ifr_addr)->sin_addr.s_addr != local) continue;
    ifreq q{};
    std::memcpy(q.ifr_name, list[i].ifr_name, sizeof q.ifr_name);
    out->localIp = local;
    if (ioctl(fd.get(), SIOCGIFNETMASK, &q) != 0) return false;
    out->mask = reinterpret_cast<sockaddr_in*>(&q.ifr_netmask)->sin_addr.s_addr;
    if (ioctl(fd.get(), SIOCGIFINDEX, &q) != 0) return false;
    out->index = q.ifr_ifindex;
    if (ioctl(fd.get(), SIOCGIFHWADDR, &q) == 0 && q.ifr_hwaddr.sa_family == ARPHRD_ETHER) {
      std::memcpy(out->mac, q.ifr_hwaddr.sa_data, 6);
      out->haveMac = true;
    }
    return out->index > 0;
  }
  return false;
}

// Only neighbours on the interface's own subnet are asked for.
bool OnLink(const RouteInterface& itf, uint32_t ip) {
  return itf.mask != 0 && (ip & itf.mask) == (itf.localIp & itf.mask);
}

// The ARP payload (Ethernet, IPv4) without the link header.
constexpr size_t kArpSize = 28;

void BuildRequest(const RouteInterface& itf, uint32_t target, unsigned char* p) {
  const unsigned char head[8] = {0, 1, 8, 0, 6, 4, 0, 1};  // Ethernet, IPv4, 6, 4, request
  std::memcpy(p, head, 8);
  std::memcpy(p + 8, itf.mac, 6);
  std::memcpy(p + 14, &itf.localIp, 4);
  std::memset(p + 18, 0, 6);
  std::memcpy(p + 24, &target, 4);
}

// True with mac set when the packet is an ARP reply from target.
bool ParseReply(const unsigned char* p, size_t n, uint32_t target, unsigned char* mac) {
  ByteReader r(p, n);
  uint16_t htype = 0, ptype = 0, op = 0;
  uint8_t hlen = 0, plen = 0;
  unsigned char sha[6];
  uint32_t spa = 0;
  r.U16be(htype);
  r.U16be(ptype);
  r.U8(hlen);
  r.U8(plen);
  r.U16be(op);
  r.Bytes(sha, 6);
  r.Bytes(&spa, 4);  // kept in network order
  if (!r.ok() || htype != ARPHRD_ETHER || ptype != ETH_P_IP || hlen != 6 || plen != 4 ||
      op != ARPOP_REPLY || spa != target)
    return false;
  std::memcpy(mac, sha, 6);
  return true;
}

}  // namespace

ArpResult ArpRequestRaw(uint32_t ip, unsigned char mac[6], int waitMs) {
  RouteInterface itf;
  if (!FindRouteInterface(ip, &itf) || !itf.haveMac || !OnLink(itf, ip)) return ArpResult::kNoInterface;
  if (ip == itf.localIp) {  // our own address: the interface's hardware address
    std::memcpy(mac, itf.mac, 6);
    return ArpResult::kAnswered;
  }
  // Protocol 0 at creation: the socket then hooks into the route's interface only, at bind, which
  // costs far less than a hook on every interface that bind has to move.
  SocketFd fd(OpenPrivilegedSocket(PrivilegedSocket::kArpPacket));
  if (!fd.valid())
    return (errno == EPERM || errno == EACCES) ? ArpResult::kNotPermitted : ArpResult::kNoInterface;
  sockaddr_ll bindTo{};
  bindTo.sll_family = AF_PACKET;
  bindTo.sll_protocol = htons(ETH_P_ARP);
  bindTo.sll_ifindex = itf.index;
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&bindTo), sizeof bindTo) != 0)
    return ArpResult::kNoInterface;

  sockaddr_ll to = bindTo;
  to.sll_halen = 6;
  std::memset(to.sll_addr, 0xff, 6);
  unsigned char request[kArpSize];
  BuildRequest(itf, ip, request);

  const Deadline deadline(waitMs);
  while (!deadline.Passed()) {
    if (sendto(fd.get(), request, sizeof request, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to),
               sizeof to) != static_cast<ssize_t>(sizeof request))
      return ArpResult::kNoAnswer;
    const Deadline resend(std::min(kRequestIntervalMs, deadline.RemainingMs()));
    while (!resend.Passed()) {
      const int ev = PollUntil(fd.get(), POLLIN, resend);
      if (ev < 0) return ArpResult::kNoAnswer;
      if (ev == 0) break;
      unsigned char packet[128];
      sockaddr_ll from{};
      socklen_t fromLen = sizeof from;
      const ssize_t n = recvfrom(fd.get(), packet, sizeof packet, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &fromLen);
      if (n <= 0) continue;
      if (from.sll_ifindex != itf.index) continue;
      if (ParseReply(packet, static_cast<size_t>(n), ip, mac)) return ArpResult::kAnswered;
    }
  }
  return ArpResult::kNoAnswer;
}

ArpResult ArpResolveByKernel(uint32_t ip, unsigned char mac[6], int waitMs) {
  RouteInterface itf;
  if (!FindRouteInterface(ip, &itf) || !OnLink(itf, ip)) return ArpResult::kNoInterface;
  if (ip == itf.localIp && itf.haveMac) {
    std::memcpy(mac, itf.mac, 6);
    return ArpResult::kAnswered;
  }
  // An empty datagram to the discard port makes the kernel resolve the neighbour.
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  if (!fd.valid()) return ArpResult::kNoInterface;
  sockaddr_in to = InetAddress(ip, kDiscardPort);
  sendto(fd.get(), "", 0, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
  const Deadline deadline(waitMs);
  for (;;) {
    if (ArpTableLookup(ip, mac)) return ArpResult::kAnswered;
    if (deadline.Passed()) return ArpResult::kNoAnswer;
    poll(nullptr, 0, std::min(kTablePollMs, deadline.RemainingMs()));
  }
}

bool SendArp(uint32_t ip, unsigned char mac[6], int waitMs) {
  unsigned char got[6];
  ArpResult r = ArpRequestRaw(ip, got, waitMs);
  if (r == ArpResult::kNotPermitted) r = ArpResolveByKernel(ip, got, waitMs);
  if (r != ArpResult::kAnswered) return false;
  std::memcpy(mac, got, 6);
  return true;
}

namespace {

// One row of /proc/net/arp: "IP address  HW type  Flags  HW address  Mask  Device".
bool ParseArpRow(std::string_view line, const char* want, unsigned char* mac) {
  char row[160];
  if (line.size() >= sizeof row) return false;
  std::memcpy(row, line.data(), line.size());
  row[line.size()] = 0;
  char addr[32], hw[32];
  unsigned type = 0, flags = 0;
  if (std::sscanf(row, "%31s 0x%x 0x%x %31s", addr, &type, &flags, hw) != 4) return false;
  if (std::strcmp(addr, want) != 0 || !(flags & ATF_COM)) return false;
  unsigned b[6];
  char tail = 0;
  if (std::sscanf(hw, "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &tail) != 6)
    return false;
  unsigned char m[6];
  for (int i = 0; i < 6; ++i) m[i] = static_cast<unsigned char>(b[i]);
  if (AllZero(m)) return false;
  std::memcpy(mac, m, 6);
  return true;
}

}  // namespace

bool ArpTableLookup(uint32_t ip, unsigned char mac[6]) {
  const int fd = open("/proc/net/arp", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char want[16];
  FormatIpv4(ip, want);
  char buf[4096];
  size_t have = 0;
  bool found = false, header = true;
  for (;;) {
    const ssize_t n = read(fd, buf + have, sizeof buf - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
    size_t start = 0;
    for (size_t i = 0; i < have; ++i) {
      if (buf[i] != '\n') continue;
      if (!header && !found) found = ParseArpRow(std::string_view(buf + start, i - start), want, mac);
      header = false;
      start = i + 1;
    }
    if (found) break;
    // Keep the unfinished line; a line longer than the buffer is dropped.
    have -= start;
    std::memmove(buf, buf + start, have);
    if (have == sizeof buf) have = 0;
  }
  close(fd);
  return found;
}

}  // namespace tarvolis
