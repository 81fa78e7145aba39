// Time of the service probes against hosts that answer late or never: the quiet services of
// .91 (accept, say nothing), the dropping host .23, the trickling web server .24, and the device
// page .92 for comparison (tools/lab/devices/23-silent.sh, 24-trickle.sh, 90-services.sh).
// Run inside the lab: `tools/lab/lab run build/tests/labbench_service_probes`.
#include <benchmark/benchmark.h>

#include "probes/engine_core.h"
#include "probes/service_probes.h"

namespace {

constexpr const char* kQuiet = "192.168.77.91";
constexpr const char* kDropping = "192.168.77.23";
constexpr const char* kTrickle = "192.168.77.24";
constexpr const char* kWeb = "192.168.77.92";

// Probes differ in their arguments, so each benchmark wraps its call in a lambda and passes the
// result it expects. A different result marks the run as an error, so that a probe which took
// another path is not reported as a valid time.
template <class Probe>
void Run(benchmark::State& state, int expect, Probe probe) {
  // Set up before the loop, so its cost stays out of the measured time.
  ProbeEngineInit();
  for (auto _ : state) {
    // Without the reset, a model text cached by one iteration could answer the next without a
    // request. The reset is inside the timed loop and counts towards the result.
    tarvolis::ResetEngineTablesForTest();
    if (probe() != expect) state.SkipWithError("unexpected result");
  }
}

// Shared by the benchmarks as scratch output that is not read back. The size each one passes must
// not exceed 4096.
char g_out[4096];

// An open port that stays silent still counts as found, hence 1 here and 0 for the host that drops
// the connect.
void BM_TuyaQuiet(benchmark::State& s) {
  Run(s, 1, [] { return ProbeTuya(kQuiet, g_out, 256); });
}
void BM_TuyaDropping(benchmark::State& s) {
  Run(s, 0, [] { return ProbeTuya(kDropping, g_out, 256); });
}
void BM_Banner8081Dropping(benchmark::State& s) {
  Run(s, 0, [] { return GrabBanner8081(kDropping, g_out, 1024); });
}
void BM_SshQuiet(benchmark::State& s) {
  Run(s, 1, [] { return GrabSshBanner(kQuiet, g_out, 256); });
}
// A ping reports silence as -1, because 0 is a possible round trip.
void BM_PingDropping(benchmark::State& s) {
  Run(s, -1, [] { return IcmpPing(kDropping); });
}
void BM_HttpServerTrickle(benchmark::State& s) {
  Run(s, 0, [] { return ProbeHttpServer(kTrickle, g_out, 256, 5000); });
}
// The limit of 30000 ms is the same as for the device page below, so the two times differ by the
// host and not by the argument.
void BM_HttpModelTrickle(benchmark::State& s) {
  Run(s, 0, [] { return ProbeHttpModel(kTrickle, g_out, 256, 30000); });
}
void BM_HttpModelDevicePage(benchmark::State& s) {
  Run(s, 1, [] { return ProbeHttpModel(kWeb, g_out, 256, 30000); });
}
void BM_DiagnosticsDevicePage(benchmark::State& s) {
  Run(s, 1, [] { return ModelDiagnostics(kWeb, g_out, 4096, 5000); });
}

// Real time is reported because these probes mostly wait on the network, which CPU time would
// hardly show. The iteration counts are fixed and small where one call can last for seconds.
BENCHMARK(BM_TuyaQuiet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TuyaDropping)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Banner8081Dropping)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SshQuiet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PingDropping)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_HttpServerTrickle)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_HttpModelTrickle)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HttpModelDevicePage)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_DiagnosticsDevicePage)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
