// The passive multicast listener: addresses heard in multicast traffic, with their hardware
// addresses once resolved. Engine calling convention (see probes/engine_core.h).
#pragma once

#include <cstdint>

extern "C" {

// 1 when the listener thread runs (started now or already running), 0 when it could not start.
int PassiveListenerStart(void);
void PassiveListenerStop(void);
int32_t ObservedIpCount(void);
int32_t ObservedProcessedCount(void);
// 1 with the n-th observed address (ipOut, at least 16 bytes) and its MacText (macOut, at least
// 18 bytes; "" while unknown); 0 when n is out of range.
int GetObservedIp(int32_t n, char* ipOut, char* macOut);
// A UDP socket bound to port and joined to the group; -1 on failure.
int OpenMulticastListener(int port, const char* group);
void RecordObservedIp(uint32_t ip);

}  // extern "C"
