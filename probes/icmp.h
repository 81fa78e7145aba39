// ICMP echo for the engine's probes: one echo request, its reply's time-to-live and round-trip
// time.
//
// An ICMP datagram socket is used when ping_group_range allows it (the kernel then owns the
// identifier and strips the IP header; the TTL comes with IP_RECVTTL); otherwise a raw socket
// (CAP_NET_RAW), whose replies carry the IP header the TTL is read from. Neither: no echo.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvolis {

// What the reply told.
struct IcmpEchoReply {
  int ttl = -1;    // time-to-live of the reply's IP header, -1 when unknown
  int rttMs = -1;  // milliseconds from the request to the reply
};

// Sends one echo request carrying payload (at most kIcmpMaxPayload bytes) to ip (network order)
// and waits up to timeoutMs for the matching reply. True with *reply filled when it arrived.
bool IcmpEcho(uint32_t ip, const void* payload, size_t payloadLen, int timeoutMs,
              IcmpEchoReply* reply);

inline constexpr size_t kIcmpMaxPayload = 1024;

// The same through one kind of socket only (tests of either path).
enum class IcmpSocketKind { kDatagram, kRaw };
bool IcmpEchoVia(IcmpSocketKind kind, uint32_t ip, const void* payload, size_t payloadLen,
                 int timeoutMs, IcmpEchoReply* reply);

// ---- Wire format (used by IcmpEcho, visible for tests) -----------------------------------------

// The Internet checksum of n bytes.
uint16_t InternetChecksum(const void* data, size_t n);

// Writes an echo request (type 8) with id, seq and payload into out; returns its length, 0 when
// it does not fit cap.
size_t BuildEchoRequest(uint16_t id, uint16_t seq, const void* payload, size_t payloadLen,
                        unsigned char* out, size_t cap);

// A parsed echo reply.
struct ParsedEchoReply {
  uint16_t id = 0;
  uint16_t seq = 0;
  int ttl = -1;       // from the IP header when there is one
  uint32_t from = 0;  // source address from the IP header (network order), 0 without one
};

// Parses one received datagram as an echo reply (type 0, code 0). withIpHeader: the datagram
// starts with the IPv4 header (raw sockets). False for anything else or a truncated datagram.
bool ParseEchoReply(const void* data, size_t len, bool withIpHeader, ParsedEchoReply* out);

}  // namespace tarvolis
