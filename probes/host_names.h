// The host-name cascade: every name a host of the local network gives for itself, over eight
// steps tried in order (the engine's host-information cache, reverse mDNS, NetBIOS node status,
// LLMNR, reverse DNS, SSDP/UPnP, SNMP sysName, web page title). Each accepted name is added to
// one " | " result list; each source also feeds the host-information table with its own priority.
// While a step runs, the calling thread's step text is published in the probe-activity table.
#pragma once

#include <cstdint>
#include <netinet/in.h>

extern "C" {

// 1 when at least one step accepted a name, with out = the " | " list of names (at most size-1
// characters); 0 when none did, with out = the IPv4 text. A null out or size <= 0 returns 0 at
// once. The scan workers pass 1024 bytes; the operating-system guess passes 256.
int ResolveHostName(const char* ip, char* out, int32_t size);

}  // extern "C"

namespace tarvolis {

// The step texts, in cascade order, shown in the stall panel.
inline constexpr int kProbeStepCount = 8;
extern const char* const kProbeStepTexts[kProbeStepCount];
enum ProbeStep : int {
  kStepCache = 0,
  kStepReverseMdns,
  kStepNetbios,
  kStepLlmnr,
  kStepReverseDns,
  kStepSsdpUpnp,
  kStepSnmp,
  kStepHttpTitle,
};

// Ports tried for a web page title, in order.
inline constexpr int kTitlePortCount = 7;
inline constexpr int kTitlePorts[kTitlePortCount] = {8081, 80, 8080, 8008, 5000, 49152, 631};

// How long the cascade waits for a reverse lookup before giving it up.
inline constexpr int kReverseDnsWaitMs = 15000;

// One reverse lookup. The cascade and the lookup's thread share it, so a lookup the cascade gave
// up on is freed by whichever side lets go last. At most one lookup runs per address (a cascade
// for an address whose lookup is still running waits for that one) and at most
// kMaxReverseLookups in all, so abandoned lookups cannot pile up.
inline constexpr int kMaxReverseLookups = 64;
struct TReverseDnsJob {
  sockaddr_in addr{};      // the host, port 0
  char name[256] = {};     // the name found, "" when none
  int32_t result = 0;      // getnameinfo's result code
};

// Thread body: fills job->name with the system's reverse lookup of job->addr (name required, no
// service) and stores the lookup's result code.
void ReverseDnsWorker(TReverseDnsJob* job);

// Reverse lookups whose thread is still running (a figure for tests).
int ReverseLookupsRunning();

}  // namespace tarvolis
