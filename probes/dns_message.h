// DNS message pieces shared by the mDNS browse, the reply parser and the host-name cascade: the
// reverse in-addr.arpa name of an address and the reading of one back into an address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvolis {

// DNS types and classes used here.
inline constexpr uint16_t kDnsTypeA = 1;
inline constexpr uint16_t kDnsTypePtr = 12;
inline constexpr uint16_t kDnsTypeTxt = 16;
inline constexpr uint16_t kDnsTypeSrv = 33;
inline constexpr uint16_t kDnsClassIn = 1;
inline constexpr uint16_t kDnsClassInUnicast = 0x8001;  // IN with the unicast-response bit

// Writes "d.c.b.a.in-addr.arpa" for ip (network order) into out (at least 32 bytes).
void FormatReverseName(uint32_t ip, char* out);

// When name begins with four decimal numbers w.x.y.z (each 0-255) followed by "." or the end,
// true with *ip = z.y.x.w in network order (the reversed order of an in-addr.arpa owner).
bool ParseReverseNamePrefix(std::string_view name, uint32_t* ip);

// The text before the first "." of a dotted name.
std::string_view FirstLabel(std::string_view name);

// Copies at most size-1 bytes of text into out and terminates it (size > 0).
void CopyBounded(std::string_view text, char* out, size_t size);

}  // namespace tarvolis
