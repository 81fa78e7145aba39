// Multicast discovery; not built yet: every operation returns its "nothing found" value.
#include "probes/multicast_discovery.h"

namespace tarvolis {
const char* const kMdnsServiceTypes[kMdnsServiceTypeCount] = {
    "_services._dns-sd._udp.local", "_amzn-wplay._tcp.local",  "_amazonecho-remote._tcp.local",
    "_googlecast._tcp.local",       "_airplay._tcp.local",     "_raop._tcp.local",
    "_companion-link._tcp.local",   "_apple-mobdev2._tcp.local", "_rdlink._tcp.local",
    "_touch-able._tcp.local",       "_sleep-proxy._udp.local", "_airdrop._tcp.local",
    "_device-info._tcp.local",      "_hap._tcp.local",         "_spotify-connect._tcp.local",
    "_workstation._tcp.local",      "_smb._tcp.local",         "_printer._tcp.local",
    "_ipp._tcp.local",              "_pdl-datastream._tcp.local", "_http._tcp.local",
    "_ssh._tcp.local",              "_sonos._tcp.local",       "_shelly._tcp.local",
    "_esphomelib._tcp.local",       "_miio._udp.local",        "_tuya._tcp.local",
    "_nvstream._tcp.local",         "_ewelink._tcp.local",
};
}  // namespace tarvolis

extern "C" {
int32_t MdnsBrowse(int32_t) { return 0; }
void ParseMdnsReply(const unsigned char*, int32_t, uint32_t) {}
int32_t MdnsSweepList(char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}
int32_t WsDiscoveryProbe(char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}
int ProbeSsdpUpnp(const char*, char* outName) {
  if (outName) outName[0] = 0;
  return 0;
}
int32_t BuildMdnsQuery(const char*, int, unsigned char*, int32_t) { return 0; }
}  // extern "C"
