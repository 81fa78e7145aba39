// The bottom button bar, the timed banners, the screenshot and the switch to the large layout.
// Main thread.
#pragma once

#include "base/text.h"
#include "platform/clock.h"

namespace tarvolis {

// The five bottom buttons; each draws itself and handles its click.
void SaveLogButton();
void ScreenshotButton();
void ExitButton();
void PauseButton();
void AlertEmailButton();

// Top of the bar: 675, or 940 in the large layout. Every button is 30 high.
int ButtonBarTop();
// True when the pointer (truncated to whole units) lies in left .. right and in the bar's
// height, bounds included, and no panel is open.
bool PointerOnButton(int left, int right);

// "LanterixNetwork_" + build + " " + date and time with "/", "\", ":" as "-" and blanks as "_"
// + ".png", for example "LanterixNetwork_678 19_Dec_2026_14-05-09.png".
Text ScreenshotFileName(const LocalTime& t);
// Writes the back buffer to LOG/<ScreenshotFileName>, creating LOG when nothing of that name
// exists; returns the file name, or empty when the grab gave no image or the file could not be
// written.
Text SaveScreenshot();

// Draws the status banner; UpdateStatusBanner draws it while it is due, else empties it.
void DrawStatusBanner();
void UpdateStatusBanner();
// The device-limit warning; UpdateDeviceLimitWarning draws it while due, else resets its time.
void DrawDeviceLimitWarning();
void UpdateDeviceLimitWarning();

// Devices above which the large layout is used.
inline constexpr int32_t kLargeLayoutDeviceThreshold = 40;

// Requests (while a scan runs) or performs the large layout when more than 40 devices are known.
// On a scan worker it only sets LargeLayoutRequest, so the window changes on the main thread.
void CheckLargeLayout();

// Switches to the 1900 x 975 logical screen (and a 1900 x 975 or, with the 4K flag,
// 3800 x 1950 window). Once set, the large layout stays for the run.
void EnterLargeLayout();

// 1900 while LargeLayout, else 1350; 975 or 710.
int ScreenWidth();
int ScreenHeight();
// Sets the logical resolution to ScreenWidth x ScreenHeight.
void ApplyVirtualResolution();
// Alpha blending on.
void ApplyBlendMode();

}  // namespace tarvolis
