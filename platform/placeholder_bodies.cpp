// Placeholder bodies while the platform layer is being built: every call does nothing.
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/key_codes.h"
#include "platform/sound.h"
#include "platform/window.h"

namespace tarvolis {

// Gives the platform calls bodies without any effect: setters discard their arguments, queries
// return fixed neutral values, and opening or loading reports failure or hands back a
// default-constructed value. No state is kept, so a getter does not reflect an earlier setter and
// the order of calls does not matter.
bool OpenWindow(int, int) { return false; }
bool WindowIsOpen() { return false; }
void CloseWindow() {}
void SetWindowTitle(TextView) {}
int WindowPixelWidth() { return 0; }
int WindowPixelHeight() { return 0; }
void SetLogicalResolution(int, int) {}
int LogicalWidth() { return 0; }
int LogicalHeight() { return 0; }
void PollWindowSystem() {}
// The "none" event makes a loop that pops until nothing is left stop at once.
int PopWindowEvent() { return kWindowEventNone; }
int CurrentWindowEvent() { return kWindowEventNone; }
bool TerminationRequested() { return false; }
void InstallTerminationHandlers() {}
void RequestTermination() {}
Text GlVendorText() { return {}; }
void Flip(bool) {}

void ClearScreen() {}
void SetColour(int, int, int) {}
// All three outputs are written, so a caller never reads uninitialised values; the answer is white
// whatever SetColour was given.
void GetColour(int& r, int& g, int& b) { r = g = b = 255; }
void SetAlpha(double) {}
double GetAlpha() { return 1.0; }
void SetBlendMode(int) {}
int GetBlendMode() { return kBlendSolid; }
void SetScale(double, double) {}
// A scale of 1 is the neutral value; 0 would be harmful to a caller that divides by it.
void GetScale(double& sx, double& sy) { sx = sy = 1.0; }
void DrawRect(double, double, double, double) {}
void DrawLine(double, double, double, double) {}
Image LoadImagePng(std::span<const uint8_t>) { return {}; }
void DrawImage(Image, double, double) {}
int ImageWidth(Image) { return 0; }
int ImageHeight(Image) { return 0; }
bool SaveScreenshotPng(const std::string&) { return false; }


Font LoadFont(std::span<const uint8_t>, int) { return {}; }
void SetFont(Font) {}
Font CurrentFont() { return {}; }
void DrawText(TextView, double, double) {}
double TextWidth(TextView) { return 0; }
double TextHeight(TextView) { return 0; }

int KeyHit(int) { return 0; }
void FlushKeys() {}
// Zero is the answer for an empty queue, so a reader that drains it ends immediately.
char16_t NextTypedChar() { return 0; }
double MouseX() { return 0; }
double MouseY() { return 0; }
int MouseHit(int) { return 0; }
bool MouseDown(int) { return false; }
void SimulateKeyPress(int) {}
void SimulateTypedText(TextView) {}
void SimulateMouseMove(double, double) {}
void SimulateMouseButton(int, bool) {}
// Zero means that the key has no Windows code.
int WindowsKeyCodeForSdlKey(int32_t) { return 0; }

bool OpenAudio() { return false; }
Sound LoadSound(std::span<const uint8_t>) { return {}; }
// Returns the "no channel" value, for which ChannelPlaying, like for any other, answers false.
SoundChannel PlaySound(Sound) { return kNoChannel; }
bool ChannelPlaying(SoundChannel) { return false; }




}  // namespace tarvolis
