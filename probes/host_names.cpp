// Host-name cascade; not built yet: every call finds nothing.
#include "probes/host_names.h"

#include <cstring>

namespace tarvolis {
const char* const kProbeStepTexts[kProbeStepCount] = {
    "Hostname: cache locale",           "Hostname: mDNS reverse multipass",
    "Hostname: NetBIOS NBSTAT",         "Hostname: LLMNR reverse",
    "Hostname: DNS inverso (max 15 s)", "Hostname: SSDP / UPnP",
    "Hostname: SNMP sysName",           "Hostname: titolo HTTP",
};
void ReverseDnsWorker(const std::shared_ptr<TReverseDnsJob>&) {}
int AbandonedReverseLookups() { return 0; }
}  // namespace tarvolis

extern "C" int ResolveHostName(const char* ip, char* out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (ip) {
    std::strncpy(out, ip, static_cast<size_t>(size) - 1);
    out[size - 1] = 0;
  }
  return 0;
}
