// NetBIOS node status (NBSTAT): the wildcard request and the reading of the first unique
// workstation name from a reply.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvolis {

inline constexpr uint16_t kNetbiosPort = 137;
inline constexpr size_t kNbstatQuerySize = 50;
// Transaction 0x8094, one question for "*" (first-level encoded as "CK" and 30 "A"), type NBSTAT,
// class IN.
extern const unsigned char kNbstatQuery[kNbstatQuerySize];

// From a node-status reply of len bytes: the first name entry with suffix 0x00 that is not a
// group name, trailing blanks and NUL bytes removed, non-empty. True with out (size > 0) filled.
bool ParseNbstatName(const unsigned char* reply, size_t len, char* out, size_t size);

}  // namespace tarvolis
