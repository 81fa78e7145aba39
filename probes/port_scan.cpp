#include "probes/port_scan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/thread_start.h"
#include "probes/engine_core.h"
#include "probes/net_socket.h"

namespace tarvolis {
namespace {

// The two scan lists split the known ports: disjoint, and together exactly KnownPorts.
constexpr bool Holds(const int32_t* list, size_t n, int32_t port) {
  for (size_t i = 0; i < n; ++i)
    if (list[i] == port) return true;
  return false;
}

constexpr bool ListsSplitKnownPorts() {
  for (int32_t p : StandardPorts)
    if (Holds(ExtraPorts, std::size(ExtraPorts), p) || !Holds(KnownPorts, std::size(KnownPorts), p))
      return false;
  for (int32_t p : ExtraPorts)
    if (!Holds(KnownPorts, std::size(KnownPorts), p)) return false;
  for (size_t i = 0; i < std::size(KnownPorts); ++i)
    if (Holds(KnownPorts, i, KnownPorts[i])) return false;  // no port twice
  return std::size(StandardPorts) + std::size(ExtraPorts) == std::size(KnownPorts);
}
static_assert(ListsSplitKnownPorts());

// Tests the ports of list one after another and writes the PortList into out.
int ScanFixedList(const char* ip, const int32_t* list, size_t n, char* out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  std::array<int, std::size(KnownPorts)> open{};
  int32_t count = 0;
  for (size_t i = 0; i < n; ++i)
    if (TcpPortOpen(ip, list[i])) open[static_cast<size_t>(count++)] = list[i];
  if (count == 0) {
    std::snprintf(out, static_cast<size_t>(size), "%s", kNoStandardPortText);
  } else {
    // A list that does not fit ends after the last whole port: a port cut in two would read as
    // another port that is not open.
    FormatPortList(open.data(), count, 0, out, size);
  }
  return count;
}

// The one full scan. Created once, never destroyed: a coordinator still running at exit never
// meets a destroyed object.
struct PortScanState {
  std::thread coordinator;  // touched only by the thread that won the running flag
  char host[64] = {};
  std::array<std::atomic<uint8_t>, kLastPort + 1> open{};
  std::atomic<int32_t> openCount{0};
  std::atomic<int32_t> scannedCount{0};
  std::atomic<int32_t> nextPort{0};
  std::atomic<int32_t> aborted{0};
  std::atomic<int32_t> stop{0};
  std::atomic<int32_t> running{0};
  std::atomic<int32_t> workerLimit{kFullScanWorkers};
  std::atomic<PortConnectTest> connect{&TcpConnectTest};

  // Signalled when the coordinator clears running (timed waits of the shutdown hook).
  std::mutex endMutex;
  std::condition_variable ended;
};

PortScanState& State() {
  static PortScanState* const state = new PortScanState;
  return *state;
}

void PortScanWorker() {
  PortScanState& st = State();
  const PortConnectTest connect = st.connect.load();
  while (!st.stop.load()) {
    const int32_t port = st.nextPort.fetch_add(1) + 1;
    if (port > kLastPort) break;
    if (connect(st.host, port, kFullScanConnectMs)) {
      st.open[static_cast<size_t>(port)].store(1);
      st.openCount.fetch_add(1);
    }
    st.scannedCount.fetch_add(1);
  }
}

void PortScanCoordinator() {
  PortScanState& st = State();
  std::vector<std::thread> workers;
  const int32_t limit = st.workerLimit.load();
  workers.reserve(static_cast<size_t>(limit));
  for (int32_t i = 0; i < limit; ++i) {
    // A worker that cannot be started leaves fewer workers to share the ports.
    std::thread worker;
    if (StartThread(worker, PortScanWorker)) workers.push_back(std::move(worker));
  }
  for (std::thread& w : workers) w.join();
  // Without any worker nothing was tested: ending as stopped keeps the progress at the share
  // reached (0) instead of reporting a finished scan.
  if (st.stop.load() || workers.empty()) st.aborted.store(1);
  {
    std::lock_guard<std::mutex> lock(st.endMutex);
    st.running.store(0);
  }
  st.ended.notify_all();
}

// Shutdown: stop a running scan and wait up to waitMs for its coordinator.
void StopFullScanAndWait(int waitMs) {
  PortScanState& st = State();
  PortScanStop();
  std::unique_lock<std::mutex> lock(st.endMutex);
  st.ended.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 0)),
                    [&] { return st.running.load() == 0; });
}

}  // namespace

void SetPortScanWorkerLimitForTest(int32_t workers) {
  State().workerLimit.store(std::clamp<int32_t>(workers, 0, kFullScanWorkers));
}

void JoinEndedPortScanForTest() {
  PortScanState& st = State();
  if (st.running.load() == 0 && st.coordinator.joinable()) st.coordinator.join();
}

void SetPortScanConnectForTest(PortConnectTest connect) {
  State().connect.store(connect ? connect : &TcpConnectTest);
}

}  // namespace tarvolis

using namespace tarvolis;

extern "C" {

int ScanKnownPorts(const char* ip, char* out, int32_t size) {
  return ScanFixedList(ip, KnownPorts, std::size(KnownPorts), out, size);
}

int ScanPortList(const char* ip, char* out, int32_t size, int mode) {
  if (mode == kExtraPortsMode) return ScanFixedList(ip, ExtraPorts, std::size(ExtraPorts), out, size);
  return ScanFixedList(ip, StandardPorts, std::size(StandardPorts), out, size);
}

int PortScanStart(const char* ip) {
  uint32_t addr = 0;
  if (!ip || !ParseIpv4(ip, &addr) || addr == 0xFFFFFFFFu) return 0;
  PortScanState& st = State();
  int32_t idle = 0;
  if (!st.running.compare_exchange_strong(idle, 1)) return 0;
  // The earlier coordinator has cleared running, so it is ending or gone.
  if (st.coordinator.joinable()) st.coordinator.join();
  for (auto& flag : st.open) flag.store(0, std::memory_order_relaxed);
  FormatIpv4(addr, st.host);
  st.stop.store(0);
  st.aborted.store(0);
  st.nextPort.store(0);
  st.scannedCount.store(0);
  st.openCount.store(0);
  SetFullScanStopHook(StopFullScanAndWait);
  if (!StartThread(st.coordinator, PortScanCoordinator)) {
    st.running.store(0);
    return 0;
  }
  return 1;
}

int PortScanRunning(void) { return State().running.load(); }

int PortScanProgress(void) {
  const PortScanState& st = State();
  if (!st.running.load() && !st.aborted.load()) return 1000;
  const int64_t scanned = st.scannedCount.load();
  if (scanned <= 0) return 0;
  if (scanned < kLastPort) return static_cast<int>(scanned * 1000 / kLastPort);
  return 1000;
}

int PortScanOpenCount(void) { return State().openCount.load(); }

int PortScanAborted(void) { return State().aborted.load(); }

void PortScanStop(void) {
  PortScanState& st = State();
  if (st.running.load()) st.stop.store(1);
}

int PortScanOpenList(char* out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  const PortScanState& st = State();
  int count = 0;
  int32_t len = 0;
  bool full = false;
  for (int32_t port = 1; port <= kLastPort; ++port) {
    if (!st.open[static_cast<size_t>(port)].load(std::memory_order_relaxed)) continue;
    ++count;
    if (full) continue;
    char item[16];
    const int n = std::snprintf(item, sizeof item, "%s%d", len ? ", " : "", static_cast<int>(port));
    if (len + n + 1 >= size) {
      full = true;  // ascending order: no later port is shorter
      continue;
    }
    std::memcpy(out + len, item, static_cast<size_t>(n) + 1);
    len += n;
  }
  return count;
}

}  // extern "C"
