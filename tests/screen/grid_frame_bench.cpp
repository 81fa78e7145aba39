// Cost of one main-screen frame with all 84 cards of the large grid occupied: the frame copy
// under the lock, card texts, display identity and the drawing calls. With an X display the
// drawing goes to a real window (software GL); without one only the program's own work is
// measured. Run it in a namespace of its own, for example:
//   unshare -n xvfb-run -a -s "-screen 0 3840x2160x24" env LIBGL_ALWAYS_SOFTWARE=1 bench_grid_frame
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/test_fixture.h"
#include "app/wiring.h"
#include "identify/code_icons.h"
#include "model/shared_state.h"
#include "platform/input.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "screen/main_screen.h"
#include "screen/ui_assets.h"

namespace tarvolis {
namespace {

std::string FullTable() {
  std::string text = "large_layout=1\n";
  for (int i = 0; i < MaxDevices; ++i) {
    char mac[24];
    std::snprintf(mac, sizeof mac, "AC:DE:48:00:01:%02X", i);
    text += "device\nip=192.168.1." + std::to_string(i + 2) + "\nmac=" + mac +
            "\nhost=device-" + std::to_string(i) + ".local | iPhone-di-Anna-" + std::to_string(i) +
            "\nvendor=Apple, Inc.\nmodel=iPhone14,2\nhttp=nginx/1.18\n"
            "probe=SSH: OpenSSH_9.2p1 Debian-2 | PORTE TCP: 22, 80 | Chromecast built-in\n"
            "description=Smartphone Apple - Telefono cellulare\nfirst_seen=10:11:12\n"
            "state=" + std::to_string(i % 3 == 0 ? 2 : 1) + "\nanswered=" + std::to_string(i % 2) +
            "\ntype=" + std::to_string(1 + i % 60) + "\nos_assigned=5\nos_final=5\n";
  }
  return text;
}

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  // The program's own wiring, so the frame reads the real probe-step table and requests.
  ConnectLayers();
  ResetCoreStateForTest();
  if (!LoadTestFixture(FullTable())) std::abort();
  if (std::getenv("DISPLAY") != nullptr && OpenWindow(1900, 975)) {
    UiAssets& a = Assets();
    a.MainFont = LoadFont(FindResource("mono.dll"), 12);
    a.SmallFont = LoadFont(FindResource("mono.dll"), 11);
    for (auto [image, name] : {std::pair{&UiAssets::PendingMarkImage, "res\\angolino.png"},
                               std::pair{&UiAssets::HoverPointerImage, "res\\triangolino2.png"},
                               std::pair{&UiAssets::EmptySlotImage, "res\\vuoto.png"},
                               std::pair{&UiAssets::UntrustedMarkImage, "res\\untrusted.png"},
                               std::pair{&UiAssets::TruncationArrowImage, "res\\freccia.png"}})
      a.*image = LoadImagePng(FindResource(name));
    LoadCodeIcons();
    std::printf("drawing into a %dx%d window\n", WindowPixelWidth(), WindowPixelHeight());
  } else {
    std::printf("no display: the program's own work only, drawing calls are no-ops\n");
  }
  SimulateMouseMove(400, 100);  // one hovered card, as while the user looks at the grid
}

void BM_MainScreenFrame84Cards(benchmark::State& state) {
  SetUp();
  for (auto _ : state) DrawMainScreen();
}
BENCHMARK(BM_MainScreenFrame84Cards)->Unit(benchmark::kMillisecond);

void BM_MainScreenFrame84CardsWithFlip(benchmark::State& state) {
  SetUp();
  if (!WindowIsOpen()) {
    state.SkipWithError("needs a display");
    return;
  }
  for (auto _ : state) {
    DrawMainScreen();
    Flip();
  }
}
BENCHMARK(BM_MainScreenFrame84CardsWithFlip)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvolis

BENCHMARK_MAIN();
