// Engine core; not built yet: every operation returns its "nothing found" value.
#include "probes/engine_core.h"

#include <cstring>

extern "C" {

uint32_t ProbeEngineInit(void) { return 0; }
void ProbeEngineShutdown(void) {}
int GetRouteLocalIp(char* out) {
  if (out) std::strcpy(out, "127.0.0.1");
  return 0;
}
int GetCachedHostName(const char*, char*, int32_t) { return 0; }
int GetHostInfoText(const char*, char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}
void StoreHostName(uint32_t, const char*, int32_t) {}
void AddHostInfoText(uint32_t, const char*) {}
void AddHostInfoFlags(uint32_t, uint32_t, int32_t) {}
int IsUsableHostName(const char*) { return 0; }
void SetProbeActivity(const char*, const char*) {}
void ClearProbeActivity(void) {}
int32_t GetProbeActivity(const char*, char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}
void RecordStalledProbe(void) {}
int32_t GetLastStalledProbe(char* a, int32_t as, char* b, int32_t bs) {
  if (a && as > 0) a[0] = 0;
  if (b && bs > 0) b[0] = 0;
  return 0;
}
int TcpConnectTest(const char*, int, int) { return 0; }
int TcpPortOpen(const char*, int) { return 0; }
int HttpGet(const char*, int, const char*, char* out, int) {
  if (out) out[0] = 0;
  return 0;
}
int DecodeDnsName(const unsigned char*, int32_t, int32_t, char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return -1;
}
int JoinMdnsGroup(int) { return 0; }
int ArpMacString(const char*, char* out) {
  if (out) out[0] = 0;
  return 0;
}
int AppendCsvUnique(char*, int32_t, const char*, int32_t*) { return 0; }
int AppendInfoUnique(char*, int32_t, const char*) { return 0; }
int ExtractBetween(const char*, const char*, const char*, char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}
void FormatMacText(const unsigned char*, char* out) {
  if (out) out[0] = 0;
}
int FormatPortList(const int*, int32_t, int, char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}

}  // extern "C"

namespace tarvolis {
uint32_t EngineLocalIp() { return 0; }
bool EngineLocalIpValid() { return false; }
void SetFullScanStopHook(FullScanStopHook) {}
bool CopyHostInfo(uint32_t, THostInfo*) { return false; }
int32_t HostInfoCount() { return 0; }
void ResetEngineTablesForTest() {}
}  // namespace tarvolis
