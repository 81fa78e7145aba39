// SNMPv1 sysName: the GetRequest for sysName.0 and the reading of its OCTET STRING value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvolis {

inline constexpr uint16_t kSnmpPort = 161;
inline constexpr size_t kSnmpSysNameRequestSize = 43;
// GetRequest, community "public", one binding of 1.3.6.1.2.1.1.5.0 with NULL.
extern const unsigned char kSnmpSysNameRequest[kSnmpSysNameRequestSize];

// The sysName value of a reply of len bytes: the first occurrence of the sysName OID followed by
// an OCTET STRING with a short-form length of 1-127 whose bytes lie inside the reply. True with
// out (size > 0) holding the value.
bool ParseSnmpSysName(const unsigned char* reply, size_t len, char* out, size_t size);

}  // namespace tarvolis
