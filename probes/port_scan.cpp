#include "probes/port_scan.h"

// Not built yet: every scan reports nothing found.

extern "C" {

int ScanKnownPorts(const char*, char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}

int ScanPortList(const char*, char* out, int32_t size, int) {
  if (out && size > 0) out[0] = 0;
  return 0;
}

int PortScanStart(const char*) { return 0; }
int PortScanRunning(void) { return 0; }
int PortScanProgress(void) { return 1000; }
int PortScanOpenCount(void) { return 0; }
int PortScanAborted(void) { return 0; }
void PortScanStop(void) {}

int PortScanOpenList(char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}

}  // extern "C"
