// The DHCP listener: a thread that hears client requests of the local /24 on UDP 67 for the whole
// run (it never answers) and keeps their host names and vendor classes by hardware address, in
// memory only.
// Binding port 67 needs CAP_NET_BIND_SERVICE (or root); without it the start reports 0 and the
// table stays empty. Engine calling convention (see probes/engine_core.h).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// 1 when the listener runs (already, or started and still running after 60 ms), else 0.
int DhcpListenerStart(void);
// Clears the run flag and waits at most 1000 ms for the thread; a later start makes a new one.
void DhcpListenerStop(void);
// 1 with the host name (out, size) recorded for the hardware address; 0 with "".
int DhcpNameForMac(const char* mac, char* out, int32_t size);
// 1 with the vendor class recorded for the hardware address; 0 with "".
int DhcpVendorForMac(const char* mac, char* out, int32_t size);
// Client requests recorded since start.
int32_t DhcpPacketCount(void);
// Records that hold a host name.
int32_t DhcpNamedCount(void);
// Six hexadecimal numbers separated by ":" or by "-", each at most 255; what follows the sixth
// is ignored. 1 when parsed.
int ParseMac(const char* mac, unsigned char* out6);
// Turns every byte outside 32-126 into a blank and trims blanks at both ends, in place.
void SanitizeDhcpText(char* text);
// Finds or appends (at most 512 records) the record of mac6 and updates it: a non-zero ip and
// non-empty texts (at most 95 characters kept) replace the stored ones; empty ones erase nothing.
void UpsertDhcpName(const unsigned char* mac6, uint32_t ip, const char* hostName,
                    const char* vendorClass);

}  // extern "C"

namespace tarvolis {

inline constexpr int32_t kDhcpNameCapacity = 512;
inline constexpr size_t kDhcpTextChars = 95;
inline constexpr int kDhcpStopWaitMs = 1000;

// What one client request tells.
struct DhcpRequest {
  unsigned char mac[6] = {};
  uint32_t ip = 0;  // network order; ciaddr, else the first requested address (option 50)
  char hostName[kDhcpTextChars + 1] = {};     // option 12, cleaned; "" when not usable
  char vendorClass[kDhcpTextChars + 1] = {};  // option 60, cleaned
  int messageType = 0;                        // option 53
};

// Reads a datagram received on port 67. True for a client discover, request or inform (the
// only kinds recorded), with what it tells in *out. Options are walked from the cookie to the
// end option or to the first one that runs past the datagram; what was read before counts.
bool ParseDhcpRequest(const void* data, size_t length, DhcpRequest* out);

// Records one datagram received from sender (network order): parse, update the table, count.
// The listener thread's step. Only requests of the local /24 of localIp count: the sender and
// the address the request names (ciaddr or option 50) are each 0.0.0.0 (a client still without
// an address) or a host of that /24 (IsLocalSubnetHost); anything else changes nothing.
void HandleDhcpDatagram(const void* data, size_t length, uint32_t sender, uint32_t localIp);

// Test support: empties the table and the packet counter.
void ResetDhcpNamesForTest();

}  // namespace tarvolis
