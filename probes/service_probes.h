// Service probes: HTTP model and server texts, the Tuya heartbeat, the SSH and TCP 8081
// banners and the ICMP round trip.
// Not built yet: every probe reports that it found nothing.
#pragma once

#include <cstdint>

extern "C" {

int ModelDiagnostics(const char* ip, char* out, int32_t size, int ms);
int ProbeHttpModel(const char* ip, char* out, int32_t size, int ms);
int ProbeHttpServer(const char* ip, char* out, int32_t size, int ms);
// out holds at least 64 bytes.
int FindNasModelToken(const char* text, char* out);
// 1 when TCP 6668 accepted a connection, out = a verdict text; 0 with out = "".
int ProbeTuya(const char* ip, char* out, int32_t size);
int GrabBanner8081(const char* ip, char* out, int32_t size);
// 1 when TCP 22 accepted within 300 ms, out = the first banner line; 0 otherwise.
int GrabSshBanner(const char* ip, char* out, int32_t size);
// Round trip of one ICMP echo in ms, or -1.
int IcmpPing(const char* ip);

}  // extern "C"
