#include "probes/service_probes.h"

namespace {

void ClearOut(char* out, int32_t size) {
  if (out && size > 0) out[0] = '\0';
}

}  // namespace

extern "C" {

int ModelDiagnostics(const char*, char* out, int32_t size, int) { ClearOut(out, size); return 0; }
int ProbeHttpModel(const char*, char* out, int32_t size, int) { ClearOut(out, size); return 0; }
int ProbeHttpServer(const char*, char* out, int32_t size, int) { ClearOut(out, size); return 0; }
int FindNasModelToken(const char*, char* out) { ClearOut(out, 64); return 0; }
int ProbeTuya(const char*, char* out, int32_t size) { ClearOut(out, size); return 0; }
int GrabBanner8081(const char*, char* out, int32_t size) { ClearOut(out, size); return 0; }
int GrabSshBanner(const char*, char*, int32_t) { return 0; }
int IcmpPing(const char*) { return -1; }

}  // extern "C"
