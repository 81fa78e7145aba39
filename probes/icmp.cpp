// ICMP echo; not built yet: no echo is ever answered.
#include "probes/icmp.h"

namespace tarvolis {
bool IcmpEcho(uint32_t, const void*, size_t, int, IcmpEchoReply*) { return false; }
uint16_t InternetChecksum(const void*, size_t) { return 0; }
size_t BuildEchoRequest(uint16_t, uint16_t, const void*, size_t, unsigned char*, size_t) { return 0; }
bool ParseEchoReply(const void*, size_t, bool, ParsedEchoReply*) { return false; }
}  // namespace tarvolis
