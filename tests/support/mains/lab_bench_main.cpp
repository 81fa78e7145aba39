// Entry point of the lab benchmarks: refuses to run anywhere but the lab's scanner namespace,
// so no probe ever leaves on the machine's own network.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/wiring.h"
#include "tests/support/lab_guard.h"

int main(int argc, char** argv) {
  if (!tarvolis::test::InLabScannerNamespace()) {
    std::fprintf(stderr, "refusing to run: not inside the lab's scanner namespace (use tools/lab/lab run)\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  tarvolis::ConnectLayers();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
