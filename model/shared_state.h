// The process-wide state the application's threads share: scan progress, flags, the worker
// arrays, the lists of a cycle, the timed status banner and the store paths.
//
// Rules: a value read or written by several threads without a lock is an atomic; a text shared
// between threads is touched only under its mutex (named on each group below). Everything is
// created once and never destroyed; tests start from a fresh state with ResetCoreStateForTest.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.h"
#include "model/device_table.h"

namespace tarvolis {

inline constexpr int32_t WorkerCount = 32;
inline constexpr int32_t StallThresholdMs = 30000;
inline constexpr int32_t ProbeTimeLimitMs = 30000;
inline constexpr const char16_t* BuildNumber = u"678";

struct SharedState {
  // ---- Guarded by StatusMutex ----
  Text LocalIp;           // local IPv4 text; empty or "127.0.0.1" until a network is found
  Text GatewayHostNames;  // DeviceHostNames of the gateway at its insertion
  int32_t ScanDone = 0;   // addresses finished in the current cycle
  std::array<int32_t, WorkerCount> WorkerState{};  // WorkerPhase of each worker
  std::array<int64_t, WorkerCount> WorkerSince{};  // ms time the phase began; 0 when idle
  std::array<Text, WorkerCount> WorkerIp;          // address being probed; empty when idle
  Text StalledIps;  // "|ip|" items of hosts past ProbeTimeLimitMs; never emptied
  std::vector<TDeviceInfo> DevicesThisCycle;

  // ---- Guarded by QueueMutex ----
  std::deque<TScanTask> ScanQueue;

  // ---- Main thread only ----
  std::vector<TDummyProgressivo> TestDevices;

  // ---- Read without a lock ----
  std::atomic<int32_t> GatewaySlot{0};
  std::atomic<int32_t> CycleNumber{1};
  std::atomic<int64_t> Cycle2Start{0};  // ms time cycle 2 began; 0 before
  std::atomic<int32_t> ScanTotal{254};
  std::atomic<bool> ScanRunning{false};
  std::atomic<bool> Paused{false};
  std::atomic<bool> LargeLayout{false};
  std::atomic<bool> LargeLayoutRequest{false};
  std::atomic<bool> Display4k{false};
  std::atomic<bool> AlertArmed{false};  // only ever goes from false to true
  std::atomic<bool> DeviceLimitWarned{false};
  std::atomic<int64_t> DeviceLimitWarningUntil{0};
  std::atomic<float> LastCycleSeconds{0.0f};
  std::atomic<int32_t> DhcpListenerActive{0};
  std::atomic<int32_t> PassiveListenerActive{0};
};

// The process's shared state: created on first use, never destroyed.
SharedState& Shared();

// LocalIp copied under StatusMutex.
Text ReadLocalIp();

// ---- The timed status banner: its three values change together under one small lock. --------

struct StatusBanner {
  Text text;
  bool isError = false;
  int64_t until = 0;  // ms time until which the banner is shown
};

// Replaces the banner whole.
void SetBanner(TextView text, bool isError, int64_t until);
// A copy of the banner as it is.
StatusBanner ReadBanner();
// The banner to draw at time now: a copy while now < until; otherwise the text is emptied (in
// the same locked step, so a banner set meanwhile by another thread is not lost) and an empty
// banner is returned.
StatusBanner CurrentBanner(int64_t now);

// ---- Store paths, formed once at start-up before any other thread runs, read-only after. ------

struct AppPaths {
  std::string AppDir;  // folder of the executable, also the working directory
  std::string CacheDir;
  std::string EmailAlertPath;
  std::string IconOverridePath;
  std::string DeviceNamesPath;
  std::string Display4kPath;
  std::string HostCachePath;
  std::string DhcpCachePath;
  std::string DeviceCachePath;
  std::string ServiceStatePath;
  std::string ServiceSyncPath;
};

inline constexpr const char* TrustFileName = "trust_config.txt";

// A busy worker: not idle, with an address and a start time. StatusMutex held.
bool WorkerBusy(const SharedState& s, int32_t worker);

AppPaths& Paths();
// Forms every path from the program's folder.
void SetAppPaths(const std::string& appDir);

// Tests: replaces the device table, the shared state, the banner and the paths with fresh ones
// (start values). Only while no other thread touches them.
void ResetCoreStateForTest();

}  // namespace tarvolis
