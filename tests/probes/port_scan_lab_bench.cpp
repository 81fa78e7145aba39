// Time of the port scans against the lab's port hosts (tools/lab/devices/60-ports.sh): the full
// scan of a host whose closed ports refuse at once, of a host with ten ports open and of a host
// that drops every packet; each fixed list against a refusing and a silent host.
// Run inside the lab: `tools/lab/lab run build/tests/labbench_port_scan`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "probes/port_scan.h"

namespace {

constexpr const char* kOpenHost = "192.168.77.60";
constexpr const char* kNoneHost = "192.168.77.61";
constexpr const char* kDropHost = "192.168.77.62";

void FullScan(benchmark::State& state, const char* ip, int expectOpen) {
  for (auto _ : state) {
    if (PortScanStart(ip) != 1) {
      state.SkipWithError("scan did not start");
      return;
    }
    while (PortScanRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (PortScanAborted() || PortScanOpenCount() != expectOpen) state.SkipWithError("wrong result");
  }
  state.counters["s_per_1000_ports"] = benchmark::Counter(
      65.535, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// mode -1: ScanKnownPorts.
void FixedList(benchmark::State& state, const char* ip, int mode, int expectOpen) {
  char out[512];
  for (auto _ : state) {
    const int n = mode < 0 ? ScanKnownPorts(ip, out, sizeof out) : ScanPortList(ip, out, sizeof out, mode);
    if (n != expectOpen) state.SkipWithError("wrong count");
  }
}

void BM_FullScanRefusing(benchmark::State& s) { FullScan(s, kNoneHost, 0); }
void BM_FullScanTenOpen(benchmark::State& s) { FullScan(s, kOpenHost, 10); }
void BM_FullScanDropping(benchmark::State& s) { FullScan(s, kDropHost, 0); }
void BM_KnownPortsRefusing(benchmark::State& s) { FixedList(s, kNoneHost, -1, 0); }
void BM_StandardPortsRefusing(benchmark::State& s) { FixedList(s, kNoneHost, 1, 0); }
void BM_ExtraPortsRefusing(benchmark::State& s) { FixedList(s, kNoneHost, 2, 0); }
void BM_KnownPortsTenOpen(benchmark::State& s) { FixedList(s, kOpenHost, -1, 8); }
void BM_KnownPortsDropping(benchmark::State& s) { FixedList(s, kDropHost, -1, 0); }
void BM_StandardPortsDropping(benchmark::State& s) { FixedList(s, kDropHost, 1, 0); }
void BM_ExtraPortsDropping(benchmark::State& s) { FixedList(s, kDropHost, 2, 0); }

BENCHMARK(BM_FullScanRefusing)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FullScanTenOpen)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FullScanDropping)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_KnownPortsRefusing)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_StandardPortsRefusing)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_ExtraPortsRefusing)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_KnownPortsTenOpen)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_KnownPortsDropping)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StandardPortsDropping)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExtraPortsDropping)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

