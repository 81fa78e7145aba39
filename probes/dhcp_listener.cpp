// Placeholder: the DHCP listener is not built yet; it never runs and knows no name.
#include "probes/dhcp_listener.h"

extern "C" {

int DhcpListenerStart(void) { return 0; }
void DhcpListenerStop(void) {}
int DhcpNameForMac(const char*, char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}
int DhcpVendorForMac(const char*, char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}
int32_t DhcpPacketCount(void) { return 0; }
int32_t DhcpNamedCount(void) { return 0; }
int ParseMac(const char*, unsigned char*) { return 0; }
void SanitizeDhcpText(char*) {}
void UpsertDhcpName(const unsigned char*, uint32_t, const char*, const char*) {}

}  // extern "C"
