// Time of the operating-system guess against the lab: a host that drops every packet (13 port
// tests running to their limits and a lost echo), one that refuses every port, and a Windows-like
// host with two ports open (tools/lab/devices/22-closed.sh, 23-silent.sh, 90-services.sh).
// Run inside the lab: `tools/lab/lab run build/tests/labbench_os_guess`.
#include <benchmark/benchmark.h>

#include <cstring>

#include "probes/engine_core.h"
#include "probes/os_guess.h"

namespace {

void Guess(benchmark::State& state, const char* ip, const char* label) {
  ProbeEngineInit();
  char out[64];
  for (auto _ : state) {
    GuessOs(ip, nullptr, out, sizeof out);
    if (std::strcmp(out, label) != 0) state.SkipWithError(out);
  }
}

void BM_GuessOsDropping(benchmark::State& s) { Guess(s, "192.168.77.23", "Linux o Android"); }
void BM_GuessOsRefusing(benchmark::State& s) { Guess(s, "192.168.77.22", "Windows"); }
void BM_GuessOsWindowsLike(benchmark::State& s) { Guess(s, "192.168.77.93", "Windows"); }

BENCHMARK(BM_GuessOsDropping)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_GuessOsRefusing)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_GuessOsWindowsLike)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace
