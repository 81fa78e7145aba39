// Cost of ResolveMac with the application's arguments (2 tries, 300 ms) against the lab: a live
// host asked cold (no neighbour entry), a live host found in the neighbour table, and an absent
// address. Run inside the lab: `tools/lab/lab run build/tests/labbench_resolve_mac`.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "probes/neighbours.h"
#include "tests/probes/neighbours_lab_ip.h"

namespace {

constexpr const char* kLive = "192.168.77.30";  // nbopen
constexpr const char* kAbsent = "192.168.77.38";

using tarvolis::test::RunIp;

void Resolve(benchmark::State& state, const char* ip, bool forgetFirst, int expect) {
  char out[32];
  for (auto _ : state) {
    if (forgetFirst) {
      state.PauseTiming();
      RunIp({"neigh", "del", ip, "dev", "eth0"});
      state.ResumeTiming();
    }
    if (ResolveMac(ip, out, 2, 300) != expect) state.SkipWithError("unexpected result");
  }
}

void BM_ResolveMacLiveCold(benchmark::State& state) { Resolve(state, kLive, true, 1); }
void BM_ResolveMacLiveFromTable(benchmark::State& state) {
  RunIp({"neigh", "replace", kLive, "lladdr", "dc:a6:32:4e:77:30", "dev", "eth0", "nud", "reachable"});
  Resolve(state, kLive, false, 1);
  RunIp({"neigh", "del", kLive, "dev", "eth0"});
}
void BM_ResolveMacAbsent(benchmark::State& state) { Resolve(state, kAbsent, true, 0); }

BENCHMARK(BM_ResolveMacLiveCold)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ResolveMacLiveFromTable)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ResolveMacAbsent)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

