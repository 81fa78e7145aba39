// The passive multicast listener: a thread that joins the mDNS, SSDP and WS-Discovery groups for
// the whole run and records the IPv4 address of every sender of the local /24 heard there (the
// datagram's content is not read; see IsLocalSubnetHost), with its hardware address once
// resolved. A sender from elsewhere (a forged source) is neither recorded nor probed. Engine calling convention (see
// probes/engine_core.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

extern "C" {

// 1 when the listener thread runs (started now or already running), 0 when it could not start.
int PassiveListenerStart(void);
// Clears the run flag and waits at most 2000 ms for the thread; a later start makes a new one.
void PassiveListenerStop(void);
// Records in the observed-address table (at most 512, in order of first sighting).
int32_t ObservedIpCount(void);
// First sightings whose hardware-address lookup has finished, found or not.
int32_t ObservedProcessedCount(void);
// 1 with the n-th observed address (ipOut, at least 16 bytes) and its MacText (macOut, at least
// 18 bytes; "" while unknown); 0 when n is out of range. A negative n leaves both untouched.
int GetObservedIp(int32_t n, char* ipOut, char* macOut);
// A UDP socket bound to port on every local address and joined to the group on the default
// interface; -1 when it cannot be created or bound. Used by the listener thread only.
int OpenMulticastListener(int port, const char* group);
// Appends ip (network order) at its first sighting and resolves its hardware address (2 tries,
// 250 ms apart) outside the table's lock. Used by the listener thread only.
void RecordObservedIp(uint32_t ip);

}  // extern "C"

namespace tarvolis {

inline constexpr int32_t kObservedIpCapacity = 512;
inline constexpr int kPassiveStopWaitMs = 2000;

// A listener thread of the engine: one at a time, stopped with a bounded wait. Each thread gets a
// run flag of its own, so a thread that outlived the wait of a stop still ends when it next
// looks at its flag, even after a new thread was started.
class ListenerThread {
 public:
  using Body = std::function<void(std::atomic<bool>& running)>;

  // Starts body unless a thread whose flag is set exists. A thread that cleared its own flag
  // (it could not open its socket) is joined first. False when no thread could be created.
  bool Start(Body body);
  // True while a thread exists and its run flag is set.
  bool Running();
  // Clears the flag, waits at most waitMs for the thread to end and forgets it.
  void Stop(int waitMs);

 private:
  struct Run {
    std::atomic<bool> running{true};
    std::promise<void> ended;
  };
  void ForgetLocked(int waitMs);

  std::mutex lock_;
  std::shared_ptr<Run> run_;
  std::future<void> ended_;
  std::thread thread_;
};

// The local address the listeners check senders against (network order): the route's source
// address, looked up again at most once a second; 127.0.0.1 without a route.
uint32_t ListenerLocalIp();

// Test support: empties the observed-address table and its counters.
void ResetObservedIpsForTest();

}  // namespace tarvolis
