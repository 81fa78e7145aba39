// Placeholder: the passive listener is not built yet; it never runs and observes nothing.
#include "probes/passive_listener.h"

extern "C" {

int PassiveListenerStart(void) { return 0; }
void PassiveListenerStop(void) {}
int32_t ObservedIpCount(void) { return 0; }
int32_t ObservedProcessedCount(void) { return 0; }
int GetObservedIp(int32_t, char*, char*) { return 0; }
int OpenMulticastListener(int, const char*) { return -1; }
void RecordObservedIp(uint32_t) {}

}  // extern "C"
