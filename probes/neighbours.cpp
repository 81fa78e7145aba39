// Neighbour table, MAC resolution and wake sweep; not built yet: nothing is ever found.
#include "probes/neighbours.h"

#include <cstring>

extern "C" {

void EnumNeighbours(NeighbourCallback) {}
int ResolveMac(const char*, char* out, int, int) {
  if (out) out[0] = 0;
  return 0;
}
int HasNeighbourApi(void) { return 0; }
int NeighbourState(const char*) { return 0; }
int TcpConnectState(const char*, int, int) { return 0; }
int WakeSweep(const char*, int, int, int, int) { return 0; }
void StimulateHost(int, uint32_t) {}
void StimulateIp(const char*) {}
int ArpCacheMac(const char*, char* out) {
  if (out) out[0] = 0;
  return 0;
}
void RefreshArpCache(int) {}
int GetBestIfIndex(void) { return 0; }
void GetLocalIpString(char* out) {
  if (out) out[0] = 0;
}

}  // extern "C"

namespace tarvolis {

namespace {
class NoSystem final : public NeighbourSystem {
 public:
  uint64_t NowMs() override { return 1; }
  void SleepMs(int) override {}
  bool NeighbourApiPresent() override { return false; }
  bool ReadNeighbours(std::vector<NeighbourRow>*) override { return false; }
  bool ReadArpTable(std::vector<ArpRow>*) override { return false; }
  uint32_t LocalIp() override { return 0; }
  uint32_t InterfaceOfAddress(uint32_t) override { return 0; }
  uint32_t RouteInterface() override { return 0; }
  bool SendArp(uint32_t, unsigned char*) override { return false; }
  void Stimulate(uint32_t) override {}
  bool Echo(uint32_t) override { return false; }
};
}  // namespace

int NeighbourStateOfNud(uint16_t) { return 0; }
bool IsDeviceMac(const unsigned char*, uint32_t) { return false; }
NetlinkParse ParseNeighbourDump(const void*, size_t, uint32_t, std::vector<NeighbourRow>*) {
  return NetlinkParse::kError;
}
uint32_t ParseRouteOutputInterface(const void*, size_t, uint32_t) { return 0; }
std::vector<ArpRow> ParseProcNetArp(std::string_view, InterfaceIndexOf) { return {}; }
WakeSweepPlan ClampWakeSweep(int first, int last, int rounds) { return {first, last, rounds}; }
std::recursive_mutex& ObservedIpLock() {
  static std::recursive_mutex lock;
  return lock;
}
NeighbourSystem& CurrentNeighbourSystem() {
  static NoSystem none;
  return none;
}
void SetNeighbourSystemForTest(NeighbourSystem*) {}
void DisableNeighbourApiForTest(bool) {}

}  // namespace tarvolis
