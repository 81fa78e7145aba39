// ARP query; not built yet: no address is ever resolved.
#include "probes/arp.h"

namespace tarvolis {
bool SendArp(uint32_t, unsigned char*, int) { return false; }
ArpResult ArpRequestRaw(uint32_t, unsigned char*, int) { return ArpResult::kNoAnswer; }
ArpResult ArpResolveByKernel(uint32_t, unsigned char*, int) { return ArpResult::kNoAnswer; }
bool ArpTableLookup(uint32_t, unsigned char*) { return false; }
}  // namespace tarvolis
