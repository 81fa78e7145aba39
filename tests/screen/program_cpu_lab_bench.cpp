// CPU that the real program costs in its ordinary state: scanning the lab cycle after cycle in
// the normal layout, on a first run (no trust list: every device untrusted, so every card's mark
// flickers). The program starts in the lab's scanner namespace on an Xvfb of its own with
// software GL, scans for a while to fill its grid, then utime + stime of the program (all its
// threads) and of Xvfb are read from /proc over the measuring time. Percent of one core.
// Only through the lab (the main refuses to run elsewhere):
//   LAB=x tools/lab/lab run build/tests/labbench_program_cpu   (TARVOLIS_BENCH_SECONDS, default 60)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/process_cpu.h"
#include "tests/support/screen_harness.h"

namespace tarvolis::test {
namespace {

// The first cycle registers the lab's devices within this time.
constexpr int kFillSeconds = 30;

void BM_ScanningProgramCpu(benchmark::State& state) {
  // The program of this build unless TARVOLIS_BINARY names another.
  setenv("TARVOLIS_BINARY", TARVOLIS_BINARY_DIR "/app/tarvolis", 0);
  VirtualDisplay display;
  if (!display.ok()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  ProgramOptions options;
  options.inLabScanner = true;
  // TARVOLIS_PRESENTER=whole measures a program drawing and presenting whole frames.
  if (const char* presenter = std::getenv("TARVOLIS_PRESENTER")) options.env.emplace_back("TARVOLIS_PRESENTER", presenter);
  ProgramUnderTest program(display, options);
  if (!program.started() || !program.WaitForWindow(kPatienceMs)) {
    state.SkipWithError(("the program did not open its window: " + program.Output()).c_str());
    return;
  }
  program.MoveMouse(5, 705);  // beside the button bar, on no card
  std::this_thread::sleep_for(std::chrono::seconds(kFillSeconds));

  MeasureProgramCpu(state, program, display);
}

BENCHMARK(BM_ScanningProgramCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tarvolis::test
