#include "probes/icmp.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "probes/byte_reader.h"
#include "probes/net_socket.h"
#include "probes/privileged_sockets.h"

namespace tarvolis {
namespace {

constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kEchoRequest = 8;
constexpr size_t kIcmpHeader = 8;

std::atomic<uint16_t> nextSeq{1};

// Identifier of raw-socket requests; datagram sockets get theirs from the kernel.
uint16_t RawIdentifier() { return static_cast<uint16_t>(getpid() ^ 0x5456); }

}  // namespace

uint16_t InternetChecksum(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t sum = 0;
  for (; n > 1; p += 2, n -= 2) sum += static_cast<uint32_t>(p[0] << 8 | p[1]);
  if (n) sum += static_cast<uint32_t>(p[0] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

size_t BuildEchoRequest(uint16_t id, uint16_t seq, const void* payload, size_t payloadLen,
                        unsigned char* out, size_t cap) {
  if (!out || payloadLen > kIcmpMaxPayload || (payloadLen && !payload) || cap < kIcmpHeader + payloadLen)
    return 0;
  out[0] = kEchoRequest;
  out[1] = 0;
  out[2] = out[3] = 0;
  out[4] = static_cast<unsigned char>(id >> 8);
  out[5] = static_cast<unsigned char>(id);
  out[6] = static_cast<unsigned char>(seq >> 8);
  out[7] = static_cast<unsigned char>(seq);
  if (payloadLen) std::memcpy(out + kIcmpHeader, payload, payloadLen);
  const uint16_t sum = InternetChecksum(out, kIcmpHeader + payloadLen);
  out[2] = static_cast<unsigned char>(sum >> 8);
  out[3] = static_cast<unsigned char>(sum);
  return kIcmpHeader + payloadLen;
}

bool ParseEchoReply(const void* data, size_t len, bool withIpHeader, ParsedEchoReply* out) {
  if (!out) return false;
  ByteReader r(data, len);
  ParsedEchoReply parsed;
  if (withIpHeader) {
    uint8_t versionIhl = 0, ttl = 0, protocol = 0;
    r.U8(versionIhl);
    const size_t headerLen = static_cast<size_t>(versionIhl & 0x0f) * 4;
    if (!r.ok() || versionIhl >> 4 != 4 || headerLen < 20) return false;
    r.Seek(8);
    r.U8(ttl);
    r.U8(protocol);
    r.Seek(12);
    r.Bytes(&parsed.from, 4);
    r.Seek(headerLen);
    if (!r.ok() || protocol != IPPROTO_ICMP) return false;
    parsed.ttl = ttl;
  }
  const size_t icmpStart = r.pos();
  uint8_t type = 0, code = 0;
  uint16_t sum = 0;
  r.U8(type);
  r.U8(code);
  r.U16be(sum);
  r.U16be(parsed.id);
  r.U16be(parsed.seq);
  if (!r.ok() || type != kEchoReply || code != 0) return false;
  const size_t icmpLen = len - icmpStart;
  if (InternetChecksum(static_cast<const uint8_t*>(data) + icmpStart, icmpLen) != 0) return false;
  *out = parsed;
  return true;
}

namespace {

SocketFd OpenIcmpSocket(IcmpSocketKind kind) {
  if (kind == IcmpSocketKind::kRaw) return SocketFd(OpenPrivilegedSocket(PrivilegedSocket::kRawIcmp));
  return SocketFd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP));
}

bool EchoOn(const SocketFd& fd, bool raw, uint32_t ip, const void* payload, size_t payloadLen,
            int timeoutMs, IcmpEchoReply* reply) {
  if (!fd.valid() || ip == 0 || ip == 0xffffffffu) return false;
  if (!raw) {
    const int on = 1;
    setsockopt(fd.get(), IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
  }
  const uint16_t id = raw ? RawIdentifier() : 0;
  const uint16_t seq = nextSeq.fetch_add(1);
  unsigned char request[kIcmpHeader + kIcmpMaxPayload];
  const size_t size = BuildEchoRequest(id, seq, payload, payloadLen, request, sizeof request);
  if (size == 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = ip;
  const uint64_t sentAt = EngineNowMs();
  if (sendto(fd.get(), request, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
      static_cast<ssize_t>(size))
    return false;
  const Deadline deadline(timeoutMs);
  for (;;) {
    const int ev = PollUntil(fd.get(), POLLIN, deadline);
    if (ev <= 0 || !(ev & POLLIN)) return false;
    unsigned char packet[2048];
    alignas(cmsghdr) unsigned char control[64];
    sockaddr_in from{};
    iovec iov{packet, sizeof packet};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd.get(), &msg, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n < 0) return false;
    if (msg.msg_flags & MSG_TRUNC) continue;
    ParsedEchoReply parsed;
    if (!ParseEchoReply(packet, static_cast<size_t>(n), raw, &parsed)) continue;
    if (from.sin_addr.s_addr != ip || parsed.seq != seq || (raw && parsed.id != id)) continue;
    int ttl = parsed.ttl;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); !raw && c; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
        int value = 0;
        std::memcpy(&value, CMSG_DATA(c), sizeof value);
        ttl = value;
      }
    }
    if (reply) {
      reply->ttl = ttl;
      reply->rttMs = static_cast<int>(EngineNowMs() - sentAt);
    }
    return true;
  }
}

}  // namespace

bool IcmpEchoVia(IcmpSocketKind kind, uint32_t ip, const void* payload, size_t payloadLen,
                 int timeoutMs, IcmpEchoReply* reply) {
  if (ip == 0 || ip == 0xffffffffu) return false;
  return EchoOn(OpenIcmpSocket(kind), kind == IcmpSocketKind::kRaw, ip, payload, payloadLen,
                timeoutMs, reply);
}

bool IcmpEcho(uint32_t ip, const void* payload, size_t payloadLen, int timeoutMs,
              IcmpEchoReply* reply) {
  // The datagram socket needs no privilege where ping_group_range admits our group; the raw
  // socket needs CAP_NET_RAW.
  if (ip == 0 || ip == 0xffffffffu) return false;
  SocketFd fd = OpenIcmpSocket(IcmpSocketKind::kDatagram);
  if (fd.valid()) return EchoOn(fd, false, ip, payload, payloadLen, timeoutMs, reply);
  return EchoOn(OpenIcmpSocket(IcmpSocketKind::kRaw), true, ip, payload, payloadLen, timeoutMs,
                reply);
}

}  // namespace tarvolis
