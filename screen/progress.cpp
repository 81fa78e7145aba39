/*
 * Draws the progress box of a scan cycle and the red panel about a probe step that is taking too
 * long or was given up. Worker phases, addresses and start times are read from the shared state
 * under StatusMutex, while the step inside the host-name phase comes from a ProbeActivityReader.
 * Choosing the worker, finding the stall and building the texts are separate from the drawing,
 * which shifts the finished result for the large layout.
 */
#include "screen/progress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "screen/requests.h"
#include "screen/ui_assets.h"

namespace tarvolis {

// Allocated on the first call and never freed, so the reference stays valid until the process
// ends.
StallWatch& Stall() {
  static StallWatch* const stall = new StallWatch();
  return *stall;
}

namespace {

Text Number(int64_t n) { return AsciiText(std::to_string(n).c_str()); }

constexpr const char16_t* kHostNameStep = u"Risoluzione hostname";

}  // namespace

// ---- Busiest worker ------------------------------------------------------------------------------

namespace {

// Clears its output texts as well as returning 0, so a caller that reuses a Text never sees an old
// step.
class NoActivity final : public ProbeActivityReader {
 public:
  int32_t Activity(TextView, Text& step) const override {
    step.clear();
    return 0;
  }
  int32_t LastStalled(Text& step, Text& host) const override {
    step.clear();
    host.clear();
    return 0;
  }
};

}  // namespace

const ProbeActivityReader& NoProbeActivity() {
  static const NoActivity reader;
  return reader;
}

Text BusiestWorkerText() { return BusiestWorkerText(Requests().probeActivity()); }

// Picks the busy worker with the oldest WorkerSince; on a tie the lowest index stays. StatusMutex
// is held until the text is built, so the reader's Activity runs under that lock.
Text BusiestWorkerText(const ProbeActivityReader& probes) {
  const int64_t now = NowMs();
  SharedState& s = Shared();
  ScopedLock lock(Mutexes().StatusMutex);
  int32_t best = -1;
  int64_t bestAge = 0;
  for (int32_t w = 0; w < WorkerCount; ++w) {
    if (!WorkerBusy(s, w)) continue;
    const int64_t age = now - s.WorkerSince[w];
    if (best < 0 || age > bestAge) {
      best = w;
      bestAge = age;
    }
  }
  if (best < 0) return {};
  Text phase = WorkerPhaseName(s.WorkerState[best]);
  if (s.WorkerState[best] == kPhaseHostName) {
    Text step;
    // The reader refines only the chosen worker, after the choice: a longer step on another worker
    // does not change which one is shown.
    const int32_t ms = probes.Activity(s.WorkerIp[best], step);
    if (step.empty()) {
      phase = kHostNameStep;
    } else {
      phase = step;
      // The larger age wins: 3000 ms in the phase and 5200 ms in the step show as 5s.
      bestAge = std::max<int64_t>(bestAge, ms);
    }
  }
  return u"W" + Number(best + 1) + u"  " + s.WorkerIp[best] + u"  |  " + phase + u"  |  " +
         Number(bestAge / 1000) + u"s";
}

// ---- Progress box --------------------------------------------------------------------------------

ProgressFill ProgressFillFor(int32_t done, int32_t total, bool paused) {
  // No addresses to scan counts as nothing done (no division by zero).
  float t = total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
  // Only the bar and the percentage are clamped; the counts in the line stay as given, so 260 of
  // 254 reads 100% (260/254).
  if (t > 1.0f) t = 1.0f;
  if (t < 0.0f) t = 0.0f;
  ProgressFill fill;
  // Both casts drop the fraction: 100 of 254 gives a width of 118 and 39%, and 100% appears only
  // once done reaches total.
  fill.width = static_cast<int32_t>(300.0f * t);
  fill.line = Text(paused ? u"PAUSA: " : u"Scansione: ") + Number(static_cast<int32_t>(100.0f * t)) +
              u"% (" + Number(done) + u"/" + Number(total) + u")";
  return fill;
}

void DrawProgressBar(int32_t done, int32_t total) {
  const SharedState& s = Shared();
  const UiAssets& assets = Assets();
  const bool large = s.LargeLayout.load();
  const bool paused = s.Paused.load();
  const double dx = large ? 550 : 0;
  const double dy = large ? 265 : 0;
  const ProgressFill fill = ProgressFillFor(done, total, paused);

  SetColour(130, 100, 30);
  DrawRect(1000 + dx, 651 + dy, 300, 16);
  SetColour(255, 255, 255);
  // Takes StatusMutex inside the call and releases it before anything is drawn with the text.
  const Text busiest = BusiestWorkerText();
  if (!busiest.empty()) {
    SetFont(assets.SmallFont);
    // A slow step's own text can be long: the line keeps inside the box.
    DrawTextFitted(busiest, 1004 + dx, 652 + dy, 296);
    SetFont(assets.MainFont);
  } else {
    SetFont(assets.MainFont);
    DrawText(u"Nessun worker attivo", 1004 + dx, 652 + dy);
  }
  SetColour(30, 30, 30);
  DrawRect(998 + dx, 668 + dy, 304, 29);
  SetColour(70, 70, 70);
  DrawRect(1000 + dx, 670 + dy, 300, 25);
  if (paused)
    SetColour(200, 140, 0);
  else
    SetColour(0, 180, 220);
  DrawRect(1000 + dx, 670 + dy, fill.width, 25);
  SetColour(255, 255, 255);
  DrawText(fill.line, 1010 + dx, 676 + dy);

  SetFont(assets.SmallFont);
  const int32_t cycle = s.CycleNumber.load();
  const Text cycleText = Number(cycle);
  const int32_t width = static_cast<int32_t>(std::trunc(TextWidth(cycleText)));
  const int32_t height = static_cast<int32_t>(std::trunc(TextHeight(cycleText)));
  int32_t x = 1294 - width;
  // Right-aligned to 1294 but never left of 1220: a width of 80 would give 1214 and is moved to
  // 1220, so a longer number grows to the right.
  if (x <= 1219) x = 1220;
  DrawText(cycleText, x + dx, 695 - height - 2 + dy);
  if (cycle % 5 == 0) {
    SetColour(255, 205, 60);
    const int32_t pHeight = static_cast<int32_t>(std::trunc(TextHeight(u"P")));
    DrawText(u"P", 1318 + dx, 695 - pHeight - 2 + dy);
  }
  SetFont(assets.MainFont);
}

// ---- Stall panel ---------------------------------------------------------------------------------

std::optional<ScanStall> FindScanStall(const ProbeActivityReader& probes) {
  SharedState& s = Shared();
  std::optional<ScanStall> best;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    for (int32_t w = 0; w < WorkerCount; ++w) {
      if (s.WorkerState[w] != kPhaseHostName || s.WorkerIp[w].empty()) continue;
      Text step;
      const int32_t ms = probes.Activity(s.WorkerIp[w], step);
      // Keeps the longest step at or over the threshold; an equal age leaves the earlier worker in
      // place.
      if (ms < StallThresholdMs || (best && ms <= best->ms)) continue;
      best = ScanStall{false, ms, s.WorkerIp[w], w, step.empty() ? Text(kHostNameStep) : step};
    }
  }
  // A step still running takes precedence over an abandoned one, which is looked up only now, with
  // the lock released.
  if (best) return best;
  ScanStall bypass;
  bypass.bypass = true;
  bypass.ms = probes.LastStalled(bypass.step, bypass.ip);
  // An age of 0 means no abandoned step, and from 8000 ms on the notice disappears by itself.
  if (bypass.ms < 1 || bypass.ms > 7999) return std::nullopt;
  return bypass;
}

std::array<Text, 3> StallPanelLines(const ScanStall& stall) {
  std::array<Text, 3> lines;
  lines[0] = stall.bypass ? Text(u"TEST BYPASSATO DOPO 15 s  (scansione continua)")
                          : u"TEST SENZA RISPOSTA DA " + Number(stall.ms / 1000) + u" s";
  lines[1] = u"Fase: " + stall.step;
  lines[2] = stall.bypass ? u"IP: " + stall.ip
                          : u"IP: " + stall.ip + u"   Worker: " + Number(stall.worker + 1);
  return lines;
}

void DrawScanStallPanel() {
  const std::optional<ScanStall> stall = FindScanStall(Requests().probeActivity());
  if (!stall) return;
  const bool large = Shared().LargeLayout.load();
  const double x0 = large ? 840 : 565;
  const double y0 = large ? 840 : 575;
  // The colour changes every 450 ms by the clock, not by frame count, so the blink rate doesn't
  // depend on drawing speed.
  if ((NowMs() / 450) % 2 == 0)
    SetColour(255, 20, 20);
  else
    SetColour(200, 30, 30);
  DrawRect(x0 - 15, y0, 300, 72);
  SetColour(255, 255, 255);
  const std::array<Text, 3> lines = StallPanelLines(*stall);
  DrawText(lines[0], x0, y0 + 8);
  DrawText(lines[1], x0, y0 + 27);
  DrawText(lines[2], x0, y0 + 46);
}

void DrawStallPanelUnlessPaused() {
  if (!Shared().Paused.load()) DrawScanStallPanel();
}

}  // namespace tarvolis
