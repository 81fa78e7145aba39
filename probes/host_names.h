// The host-name cascade: every name a host of the local network gives for itself, over eight
// steps tried in order (the engine's host-information cache, reverse mDNS, NetBIOS node status,
// LLMNR, reverse DNS, SSDP/UPnP, SNMP sysName, web page title). Each accepted name is added to
// one " | " result list; each source also feeds the host-information table with its own priority.
// While a step runs, the calling thread's step text is published in the probe-activity table.
#pragma once

#include <cstdint>
#include <memory>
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

// One reverse lookup: the host, and what the system's lookup gave.
struct TReverseDnsJob {
  sockaddr_in addr{};      // the host, port 0
  char name[256] = {};     // the name found, "" when none
  int32_t result = 0;      // getnameinfo's result code
};

// Thread body: fills job->name with the system's reverse lookup of job->addr (name required, no
// service) and stores the lookup's result code.
void ReverseDnsWorker(TReverseDnsJob* job);

// Reverse lookups on threads of their own that a caller may give up waiting for. A lookup and its
// job are shared between the waiting callers and the thread, so a lookup given up on is freed by
// the thread when it finally returns. At most one lookup runs per address (a caller for an
// address whose lookup still runs waits for that one) and at most `capacity` in all, so given-up
// lookups cannot pile up.
class ReverseLookupPool {
 public:
  using LookupFn = void (*)(TReverseDnsJob* job);
  enum class Outcome { kDone, kGivenUp, kNotStarted };

  ReverseLookupPool(LookupFn lookup, int capacity);
  ReverseLookupPool(const ReverseLookupPool&) = delete;
  ReverseLookupPool& operator=(const ReverseLookupPool&) = delete;

  // Starts (or joins) the lookup of ip (network order) and waits up to waitMs for it. kDone with
  // *result = the finished job; kGivenUp when it still runs; kNotStarted when every slot is taken
  // or no thread could be started.
  Outcome Lookup(uint32_t ip, int waitMs, TReverseDnsJob* result);
  // Lookups whose thread is still running.
  int Running() const;

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the lookup threads, which may outlive the pool
};

inline constexpr int kMaxReverseLookups = 64;

// The pool the cascade uses (ReverseDnsWorker, kMaxReverseLookups); never destroyed.
ReverseLookupPool& CascadeReverseLookups();

}  // namespace tarvolis
