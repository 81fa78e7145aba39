// Frame cost of the renderer: a main-screen-like frame of 40 cards (about 200 rectangles,
// 120 images and 240 texts), submitted only and submitted plus flipped. Needs an X display with
// software GL; run it in a namespace of its own, for example:
//   unshare -n xvfb-run -a -s "-screen 0 3840x2160x24" env LIBGL_ALWAYS_SOFTWARE=1 bench_renderer
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "platform/draw.h"
#include "platform/font.h"
#include "platform/window.h"
#include "resources/resources.h"

namespace tarvolis {
namespace {

struct Assets {
  Font main, small;
  Image empty, corner, mark, arrow;
};

Assets& A() {
  static Assets a;
  return a;
}

void DrawFrame() {
  const Assets& a = A();
  ClearScreen();
  for (int i = 0; i < 40; ++i) {
    const double x = (i / 10) * 338 + 2, y = (i % 10) * 67;
    SetColour(0, 0, 0);
    DrawRect(x - 1, y + 2, 1, 66);
    SetColour(100, 100, 100);
    DrawRect(x, y + 2, 336, 66);
    SetColour(0, 0, 0);
    DrawRect(x, y + 68, 337, 1);
    DrawRect(x + 336, y + 2, 1, 67);
    SetColour(255, 255, 255);
    DrawImage(a.empty, x + 1, y + 4);
    DrawImage(a.corner, x + 315, y + 2);
    DrawImage(a.mark, x + 37, y + 50);
    SetFont(a.main);
    DrawText(u"Smartphone Android - Galaxy S21", x + 51, y + 2);
    DrawText(u"android-5f3c2a.fritz.box", x + 51, y + 17);
    DrawText(u"Samsung Electronics Co.,Ltd", x + 51, y + 29);
    DrawText(u"HTTP | SSH | UPnP | mDNS _googlecast", x + 51, y + 41);
    SetFont(a.small);
    SetColour(180, 180, 220);
    DrawText(u"192.168.1.123", x + 51, y + 55);
    SetScale(0.8, 0.8);
    DrawText(u"AA:BB:CC:DD:EE:FF", x + 150, y + 57);
    SetScale(1, 1);
  }
  SetAlpha(0.5);
  SetColour(50, 50, 50);
  for (int b = 0; b < 5; ++b) DrawRect(40 + b * 105, 675, 90, 30);
  SetAlpha(1);
}

void BM_FrameSubmit(benchmark::State& state) {
  for (auto _ : state) DrawFrame();
  Flip();
}
BENCHMARK(BM_FrameSubmit)->Unit(benchmark::kMillisecond);

void BM_FrameSubmitAndFlip(benchmark::State& state) {
  for (auto _ : state) {
    DrawFrame();
    Flip();
  }
}
BENCHMARK(BM_FrameSubmitAndFlip)->Unit(benchmark::kMillisecond);

// The floor: clearing and flipping an empty frame.
void BM_EmptyFrameFlip(benchmark::State& state) {
  for (auto _ : state) {
    ClearScreen();
    Flip();
  }
}
BENCHMARK(BM_EmptyFrameFlip)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvolis

int main(int argc, char** argv) {
  using namespace tarvolis;
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_renderer needs an X display (see the top of renderer_bench.cpp)\n");
    return 2;
  }
  Assets& a = A();
  a.main = LoadFont(FindResource("mono.dll"), 12);
  a.small = LoadFont(FindResource("mono.dll"), 11);
  a.empty = LoadImagePng(FindResource("res\\vuoto.png"));
  a.corner = LoadImagePng(FindResource("res\\angolino.png"));
  a.mark = LoadImagePng(FindResource("res\\untrusted.png"));
  if (!OpenWindow(1350, 710)) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  SetBlendMode(kBlendAlpha);
  std::printf("GL vendor: %s\n", TextToUtf8(GlVendorText()).c_str());
  DrawFrame();  // rasterises the glyphs once
  Flip();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
