// CPU time of a process (all its threads) from /proc, for the benchmarks that measure the real
// program and its display server.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/screen_harness.h"

namespace tarvolis::test {

// utime + stime of a process in seconds; negative when it cannot be read.
inline double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Fields after the name start at 3 (state); utime and stime are 14 and 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The measuring time: TARVOLIS_BENCH_SECONDS, 60 s by default.
inline int MeasureSeconds() {
  const char* v = std::getenv("TARVOLIS_BENCH_SECONDS");
  const int s = v ? std::atoi(v) : 0;
  return s > 0 ? s : 60;
}

// Each iteration measures the program's and the display server's CPU over MeasureSeconds(), as
// percent of one core (counters program_cpu_% and xvfb_cpu_%); then the program is closed.
inline void MeasureProgramCpu(benchmark::State& state, ProgramUnderTest& program, VirtualDisplay& display) {
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double program0 = CpuSeconds(program.pid()), xvfb0 = CpuSeconds(display.pid());
    std::this_thread::sleep_for(std::chrono::seconds(MeasureSeconds()));
    const double program1 = CpuSeconds(program.pid()), xvfb1 = CpuSeconds(display.pid());
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(wall);
    if (program0 < 0 || program1 < 0 || !program.Running()) {
      state.SkipWithError("the program ended while being measured");
      return;
    }
    state.counters["program_cpu_%"] = 100.0 * (program1 - program0) / wall;
    state.counters["xvfb_cpu_%"] = 100.0 * (xvfb1 - xvfb0) / wall;
  }
  program.RequestClose();
  program.WaitForExit(kCloseWithinMs);
}

}  // namespace tarvolis::test
