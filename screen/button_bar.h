// The bottom button bar, the timed banners and the switch to the large layout.
#pragma once

namespace tarvolis {

// The five bottom buttons; each draws itself and handles its click.
void SaveLogButton();
void ScreenshotButton();
void ExitButton();
void PauseButton();
void AlertEmailButton();

// Draws the status banner; UpdateStatusBanner draws it while it is due, else empties it.
void DrawStatusBanner();
void UpdateStatusBanner();
// The device-limit warning; UpdateDeviceLimitWarning draws it while due, else resets its time.
void DrawDeviceLimitWarning();
void UpdateDeviceLimitWarning();

// Switches to the 1900 x 975 logical screen.
void EnterLargeLayout();

// 1900 while LargeLayout, else 1350; 975 or 710.
int ScreenWidth();
int ScreenHeight();
// Sets the logical resolution to ScreenWidth x ScreenHeight.
void ApplyVirtualResolution();
// Alpha blending on unless SoftwareRenderer.
void ApplyBlendMode();

}  // namespace tarvolis
