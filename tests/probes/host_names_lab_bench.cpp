// Time of one host-name cascade against the lab (a host that answers nothing, one that every
// source names, one known only to mDNS) and of the shortest mDNS browse. Run inside the lab:
// `tools/lab/lab run build/tests/labbench_host_names`.
#include <benchmark/benchmark.h>


#include "probes/engine_core.h"
#include "probes/host_names.h"
#include "probes/multicast_discovery.h"

namespace {

void Cascade(benchmark::State& state, const char* ip, int expect) {
  ProbeEngineInit();
  char out[1024];
  for (auto _ : state) {
    state.PauseTiming();
    tarvolis::ResetEngineTablesForTest();
    state.ResumeTiming();
    if (ResolveHostName(ip, out, sizeof out) != expect) state.SkipWithError("unexpected result");
  }
}

void BM_CascadeSilentHost(benchmark::State& state) { Cascade(state, "192.168.77.59", 0); }
void BM_CascadeEverySource(benchmark::State& state) { Cascade(state, "192.168.77.51", 1); }
void BM_CascadeMdnsOnly(benchmark::State& state) { Cascade(state, "192.168.77.41", 1); }
void BM_MdnsBrowseShortest(benchmark::State& state) {
  ProbeEngineInit();
  for (auto _ : state) benchmark::DoNotOptimize(MdnsBrowse(0));
}

BENCHMARK(BM_CascadeSilentHost)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CascadeEverySource)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CascadeMdnsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MdnsBrowseShortest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

