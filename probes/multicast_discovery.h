// Multicast discovery: the mDNS service browse of every scan cycle, the mDNS/LLMNR reply parser
// that feeds the host-information table, the sweep listing every known address, the WS-Discovery
// probe and the unicast SSDP search with its UPnP description fetch.
//
// Engine calling convention (see probes/engine_core.h): dotted IPv4 texts in, caller buffers with
// sizes out, small integer results, nothing to free. Every operation opens and closes its own
// socket and writes the host-information table only through the engine's locked operations.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Browses the mDNS service types for max(ms, 1200) milliseconds, one burst of queries at the start
// and one every 1200 ms after the end of the last, and returns the number of host-information
// records afterwards (0 records reported when no socket can be opened).
int32_t MdnsBrowse(int32_t ms);

// Reads one mDNS or LLMNR response (len bytes) into the host-information table: A, SRV, TXT and
// PTR records with their name priorities, models and Apple flags. senderIp in network order, 0
// when the sender is not known. Queries and malformed messages are ignored; records read before a
// damaged one keep their effect.
void ParseMdnsReply(const unsigned char* msg, int32_t len, uint32_t senderIp);

// Runs MdnsBrowse(2200), then writes every host-information address as dotted text into out,
// separated by "," without repeats, as far as they fit. Returns the number written; 0 before
// ProbeEngineInit. The application passes 512.
int32_t MdnsSweepList(char* out, int32_t size);

// Sends one WS-Discovery Probe to 239.255.255.250:3702 and lists, separated by ",", the addresses
// of every sender heard within 900 ms except the engine's own. Returns their number. The
// application passes 512.
int32_t WsDiscoveryProbe(char* out, int32_t size);

// Unicast M-SEARCH to ip's UDP 1900; within 700 ms takes the first reply from that host that
// gives the UPnP friendlyName of its description (fetched from that same host only) or an SSDP
// keyword class. 1 with outName (256 bytes, no size) = the name, else 0 with outName empty.
int ProbeSsdpUpnp(const char* ip, char* outName);

// Writes the one-question PTR query for the dotted name into out: id 0, flags 0, one question,
// class 1, or 0x8001 (unicast response wanted) when unicastResponse is non-zero. Parts of the name
// that are empty or longer than 63 are left out. Returns the length (16 + name bytes), 0 when out
// is too small. Used by the browse, the host-name cascade and host stimulation.
int32_t BuildMdnsQuery(const char* name, int unicastResponse, unsigned char* out, int32_t size);

}  // extern "C"

namespace tarvolis {

// The service types browsed, in the order the queries are sent.
inline constexpr int kMdnsServiceTypeCount = 29;
extern const char* const kMdnsServiceTypes[kMdnsServiceTypeCount];

inline constexpr uint32_t kMdnsGroup = 0xE00000FBu;        // 224.0.0.251, host order
inline constexpr uint32_t kSsdpWsdGroup = 0xEFFFFFFAu;     // 239.255.255.250, host order
inline constexpr uint16_t kMdnsPort = 5353;
inline constexpr uint16_t kWsDiscoveryPort = 3702;

// Sends the n bytes as one datagram to ip:port (ip in network order). True when it left whole.
bool SendDatagram(int fd, uint32_t ip, uint16_t port, const void* data, size_t n);

// Waits up to waitMs (0: only what is pending) for a datagram on the non-blocking socket fd and
// receives one into buf; *sender receives its source address (network order). Returns -1 when
// none came, else the datagram's real length: above size when it was cut (buf then holds its
// first size bytes, and parsers drop it).
long ReceiveDatagram(int fd, int waitMs, void* buf, size_t size, uint32_t* sender);

// Waits up to waitMs (0: only what is pending) for one datagram of at most 4096 bytes on fd and
// hands it to ParseMdnsReply with its sender, whoever that is: sleep proxies and responders
// answering from another of their addresses speak for a host too, and the records, not the
// sender, say which address a name belongs to. A datagram from skipSender (network order; 0 for
// none) is dropped. True when a datagram came. The browse and the cascade's reverse step both
// read their replies through this.
bool ReceiveMdnsReply(int fd, int waitMs, uint32_t skipSender);

}  // namespace tarvolis
