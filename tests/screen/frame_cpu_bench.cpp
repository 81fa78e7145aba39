// CPU that the real program costs while it shows the device grid: the 84 cards of the large
// layout at rest, the same grid under the open analysis panel, and the grid while every card
// changes once a second, all trusted; then the grid as a first run shows it (every card
// untrusted: the untrusted mark flickers), with one untrusted card, and the panel open over
// untrusted cards. Each case starts the program on a screen-test fixture under Xvfb with
// software GL (the screen harness runs it in a loopback-only network namespace and refuses to
// start it anywhere else), lets it settle, then reads utime + stime of the program (all its
// threads) and of Xvfb from /proc over the measuring time. The figures are percent of one core.
// Not run by CTest (a minute per case):
//   build/tests/bench_frame_cpu                       (TARVOLIS_BENCH_SECONDS=10 for a quick look;
//                                                      TARVOLIS_PRESENTER=whole for whole frames)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/process_cpu.h"
#include "tests/support/screen_harness.h"

namespace tarvolis::test {
namespace {

constexpr int kSettleMs = 5000;

// Every slot of the large grid occupied, with the texts, icons and marks of real devices; all
// answered, and trusted but for the first `untrusted` cards, so only their marks animate by
// themselves. Loopback addresses only: the panel's pop-up scan stays inside the program's
// namespace.
std::string GridFixture(bool changing, int untrusted) {
  std::string text = "large_layout=1\n";
  if (changing) text += "changing_cards=1\n";
  for (int i = 0; i < 84; ++i) {
    char mac[24];
    std::snprintf(mac, sizeof mac, "AC:DE:48:00:01:%02X", i);
    const std::string n = std::to_string(i);
    text += "device\nip=127.0.0." + std::to_string(20 + i) + "\nmac=" + mac + "\nhost=device-" + n +
            ".local | iPhone-di-Anna-" + n +
            "\nvendor=Apple, Inc.\nmodel=iPhone14,2\nhttp=nginx/1.18\n"
            "probe=SSH: OpenSSH_9.2p1 Debian-2 | PORTE TCP: 22, 80 | Chromecast built-in\n"
            "description=Smartphone Apple - Telefono cellulare\nfirst_seen=10:11:12\n"
            "state=" + std::to_string(i % 3 == 0 ? 2 : 1) + "\nanswered=1\ntrusted=" + (i < untrusted ? "0" : "1") +
            "\ntype=" +
            std::to_string(1 + i % 60) + "\nos_assigned=5\nos_final=5\n";
  }
  return text;
}

struct Case {
  bool changing;
  bool panel;
  int untrusted;  // cards, from the first
};

void BM_ProgramCpu(benchmark::State& state, Case c) {
  VirtualDisplay display;
  if (!display.ok()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  ProgramOptions options;
  options.files.push_back({"bench_fixture.txt", GridFixture(c.changing, c.untrusted)});
  options.env.emplace_back("TARVOLIS_TEST_FIXTURE", "bench_fixture.txt");
  // TARVOLIS_PRESENTER=whole measures the program drawing and presenting whole frames.
  if (const char* presenter = std::getenv("TARVOLIS_PRESENTER")) options.env.emplace_back("TARVOLIS_PRESENTER", presenter);
  ProgramUnderTest program(display, options);
  if (!program.started() || !program.WaitForWindow(kPatienceMs) ||
      !WaitForOutput(program, "[FIXTURE] LAYOUT large=1", kPatienceMs)) {
    state.SkipWithError(("the program did not show the grid: " + program.Output()).c_str());
    return;
  }
  // The pointer rests beside the button bar, on no card.
  program.MoveMouse(5, 970);
  if (c.panel) {
    program.Click(150, 30);  // slot 0
    if (!WaitForOutput(program, "open=1 ip=127.0.0.20", kPatienceMs)) {
      state.SkipWithError("the panel did not open");
      return;
    }
    program.MoveMouse(5, 970);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));

  MeasureProgramCpu(state, program, display);
}

BENCHMARK_CAPTURE(BM_ProgramCpu, grid_at_rest, Case{false, false, 0})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ProgramCpu, panel_open, Case{false, true, 0})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ProgramCpu, cards_change_every_second, Case{true, false, 0})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ProgramCpu, untrusted_grid, Case{false, false, 84})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ProgramCpu, one_untrusted_card, Case{false, false, 1})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ProgramCpu, panel_open_over_untrusted, Case{false, true, 84})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tarvolis::test

int main(int argc, char** argv) {
  // The program of this build unless TARVOLIS_BINARY names another.
  setenv("TARVOLIS_BINARY", TARVOLIS_BINARY_DIR "/app/tarvolis", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
