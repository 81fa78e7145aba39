// The engine's ARP query: asks one IPv4 neighbour for its hardware address.
//
// With CAP_NET_RAW an ARP request goes out through an AF_PACKET socket on the interface that
// routes to the address, and the answer is awaited with a limit of our own. Without the
// capability the kernel is made to resolve the address (a datagram to the discard port) and the
// neighbour table is polled for a complete entry. Only on-link addresses are asked for.
#pragma once

#include <cstdint>

namespace tarvolis {

// Default wait of one query (a few requests are sent within it).
inline constexpr int kArpWaitMs = 1000;

// The query used by ArpMacString and the MAC resolution: raw request when permitted, else the
// kernel's resolution. ip in network order. True with mac[0..5] filled when an answer arrived.
bool SendArp(uint32_t ip, unsigned char mac[6], int waitMs = kArpWaitMs);

// The two ways, for callers and tests that need one of them.
enum class ArpResult { kAnswered, kNoAnswer, kNotPermitted, kNoInterface };
ArpResult ArpRequestRaw(uint32_t ip, unsigned char mac[6], int waitMs);
ArpResult ArpResolveByKernel(uint32_t ip, unsigned char mac[6], int waitMs);

// Looks ip up in the kernel's neighbour table (/proc/net/arp): true with mac filled for a
// complete entry with a non-zero address.
bool ArpTableLookup(uint32_t ip, unsigned char mac[6]);

}  // namespace tarvolis
