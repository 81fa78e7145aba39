// The DHCP listener: client requests heard on UDP 67 give host names and vendor classes by
// hardware address. Engine calling convention (see probes/engine_core.h).
#pragma once

#include <cstdint>

extern "C" {

// 1 when the listener runs (already, or started and still running after 60 ms), else 0.
int DhcpListenerStart(void);
void DhcpListenerStop(void);
// 1 with the host name (out, size) recorded for the hardware address; 0 with "".
int DhcpNameForMac(const char* mac, char* out, int32_t size);
// 1 with the vendor class recorded for the hardware address; 0 with "".
int DhcpVendorForMac(const char* mac, char* out, int32_t size);
int32_t DhcpPacketCount(void);
int32_t DhcpNamedCount(void);
// Six hexadecimal numbers separated by ":" or "-", each at most 255. 1 when parsed.
int ParseMac(const char* mac, unsigned char* out6);
// Makes a text from a packet printable, in place.
void SanitizeDhcpText(char* text);
void UpsertDhcpName(const unsigned char* mac6, uint32_t ip, const char* hostName,
                    const char* vendorClass);

}  // extern "C"
