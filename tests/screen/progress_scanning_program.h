// Screen tests of a program that scans: its isolated namespace's own loopback gets a private
// address and a default route, so the program finds a network while nothing it sends can leave
// the namespace.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/screen_harness.h"
#include "tests/support/time_limits.h"

namespace tarvolis::test {

// A close request or a key during the cycles is taken by the next frame, which the cycle's own
// waits (the wake sweep, the mDNS browse, the discovery probes: seconds each, no window event
// read) may hold back; a program that never takes it still fails within this.
inline constexpr int64_t kCyclesEndWithinMs = 2 * kPatienceMs;

// The progress box's header strip, drawn by every frame of a running cycle, in a window of
// `scale` pixels per unit (2 with the 4K flag).
inline bool ShowsProgressHeader(const WindowImage& w, int scale = 1) {
  const PixelRect header{1000 * scale, 651 * scale, 300 * scale, 16 * scale};
  return w.Count(header, {130, 100, 30}, 3) > header.w * header.h / 4;
}

// Starts the cycles with 192.168.77.10 and waits for the first scan frame.
inline void StartScanningOnLoopback(ProgramUnderTest& program, int scale = 1) {
  ASSERT_TRUE(program.started()) << program.error();
  ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << program.Output();
  ASSERT_TRUE(program.RunInProgramNamespace({"ip", "addr", "add", "192.168.77.10/24", "dev", "lo"}));
  ASSERT_TRUE(program.RunInProgramNamespace({"ip", "route", "add", "default", "dev", "lo", "src", "192.168.77.10"}));
  auto scanning = [scale](const WindowImage& w) { return ShowsProgressHeader(w, scale); };
  const std::optional<WindowImage> shot = program.WaitForPixels(kPatienceMs, scanning);
  ASSERT_TRUE(shot.has_value() && scanning(*shot)) << "no scan frame; output:\n" << program.Output();
}

}  // namespace tarvolis::test
