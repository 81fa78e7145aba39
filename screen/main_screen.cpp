#include "screen/main_screen.h"

#include <cmath>
#include <cstdlib>

#include "identify/text_keys.h"
#include "platform/draw.h"
#include "platform/font.h"

namespace tarvolis {

MainScreenState& MainScreen() {
  static MainScreenState* state = new MainScreenState();
  return *state;
}

int32_t TakeMouseHit() {
  MainScreenState& s = MainScreen();
  if (s.MouseHitLatch == 0) return 0;
  s.MouseHitLatch = 0;
  return 1;
}

void AdvanceAnimPhase(int64_t now) {
  constexpr int64_t kStepMs = 500;
  MainScreenState& s = MainScreen();
  if (s.AnimPhaseNextAt == 0) {
    s.AnimPhaseNextAt = now + kStepMs;
    return;
  }
  if (now < s.AnimPhaseNextAt) return;
  s.AnimPhase = (s.AnimPhase + 1) % 8;
  s.AnimPhaseNextAt = now + kStepMs;
}

double FittedScaleX(double width, double available) {
  if (available > 0 && width > available) return available / width;
  return 1.0;
}

void DrawTextFitted(TextView text, double x, double y, double available) {
  if (text.empty()) return;
  const double sx = FittedScaleX(TextWidth(text), available);
  SetScale(sx, 1.0);
  DrawText(text, x, y);
  SetScale(1.0, 1.0);
}

SplitLines SplitServiceLine(TextView line) {
  const int length = static_cast<int>(line.size());
  const int half = length / 2;
  int cut = -1;

  const std::vector<Text> items = Split(line, kListSeparator);
  if (items.size() > 1) {
    // Length of the first k items joined, for each k; nearest to the middle wins, the
    // smaller k on a tie.
    int joined = 0;
    int bestDistance = 0;
    for (size_t k = 1; k < items.size(); ++k) {
      joined += static_cast<int>(items[k - 1].size()) + (k > 1 ? static_cast<int>(kListSeparator.size()) : 0);
      const int distance = std::abs(joined - half);
      if (cut < 0 || distance < bestDistance) {
        cut = joined;
        bestDistance = distance;
      }
    }
  } else {
    // The blank nearest the middle, looking left first (1-based positions).
    for (int step = 0; step + 1 < length && cut < 0; ++step) {
      const int left = half - step;
      if (left > 1 && line[left - 1] == u' ') {
        cut = left - 1;
        break;
      }
      const int right = half + step;
      if (right < length && right >= 1 && line[right - 1] == u' ') cut = right - 1;
    }
  }
  if (cut < 1 || cut > length - 1) cut = half;

  SplitLines out;
  out.first = Trim(line.substr(0, static_cast<size_t>(cut)));
  out.second = Trim(line.substr(static_cast<size_t>(cut)));
  if (!out.second.empty() && out.second[0] == u'|') out.second = Trim(TextView(out.second).substr(1));
  return out;
}

// The frame is built step by step; until then nothing is drawn.
void DrawMainScreen() {}

void DevicePanelFrame() {}

}  // namespace tarvolis
