// The main view: one frame of the device grid with its hover card, and the screen conventions
// every screen shares (the one-click latch, the animation phase, fitted text).
//
// Everything here runs on the main thread.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "platform/font.h"

namespace tarvolis {

// Values of the main view that live across frames (main thread only).
struct MainScreenState {
  // Left-button presses of the current frame; taken by at most one widget (TakeMouseHit).
  int32_t MouseHitLatch = 0;
  // 0-7, one step every 500 ms; drives the pending dots and the blinking untrusted mark.
  int32_t AnimPhase = 0;
  int64_t AnimPhaseNextAt = 0;  // ms time of the next step; 0 = not started
  // Origin of the card being drawn (2 and 0 at the start of a frame).
  double CardX = 2;
  double CardY = 0;
};

MainScreenState& MainScreen();

// Draws one frame of the main view: latch, sound queue, layout check, the grid, the hover frame
// and the hand-over to the button bar, dialogs, panel and banners.
void DrawMainScreen();

// 1 and clears the latch when a click of this frame is still latched, else 0.
int32_t TakeMouseHit();

// Advances AnimPhase when its time has come (at most one step per call, as the frame does).
void AdvanceAnimPhase(int64_t now);

// FittedScaleX and DrawTextFitted: platform/font.h.

// A service line cut into two display lines.
struct SplitLines {
  Text first;
  Text second;
};
// Cuts the line at the " | " item boundary nearest its middle, else at the blank nearest its
// middle, else at the middle.
SplitLines SplitServiceLine(TextView line);

// The panel's share of the frame hand-over: the name dialog, Escape (closes the icon chooser,
// else the panel), else the panel itself.
void DevicePanelFrame();

}  // namespace tarvolis
