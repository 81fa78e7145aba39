// The program's window: one SDL2 window with an OpenGL context, a logical resolution, the window
// system's events and the termination request.
//
// Provides: opening the window (the first call creates it, later calls resize it and keep the GL
// context, so images and font atlases survive the switch to the large layout), the logical
// resolution that everything is drawn and hit-tested in (mapped onto the whole window by one
// scale per axis), polling the window system into the input queues (input.h) and the event
// queue below, the close request, SIGINT/SIGTERM as a termination request, the GL vendor string
// and the buffer flip (swap interval 0 unless a flip asks to wait for the vertical sync).
// Leaves out: several windows, full-screen modes, refresh-rate selection (the desktop decides),
// and any SDL or GL type: callers see only these functions.
#pragma once

#include "base/text.h"

namespace tarvolis {

// Window events, as PopWindowEvent returns them.
enum WindowEvent : int {
  kWindowEventNone = 0,   // no event pending
  kWindowEventClose = 1,  // the user asked to close the window
  kWindowEventOther = 2,  // anything else the window system reported (focus, expose, resize)
};

// Opens the window at width x height pixels, windowed, at the default position. When the
// window is already open it is resized instead (same GL context). Sets the logical resolution
// to the same size. Returns false when no window or GL context could be made; drawing calls are
// then harmless no-ops.
bool OpenWindow(int width, int height);
// True while a window with a GL context exists.
bool WindowIsOpen();
// Closes the window and its context (tests; the program ends with _exit instead).
void CloseWindow();
// Window title (shown as UTF-8). May be set before the window opens.
void SetWindowTitle(TextView title);

// Size of the window in physical pixels (for example 2700 x 1420 with the 4K flag).
int WindowPixelWidth();
int WindowPixelHeight();

// Logical resolution: drawing coordinates, text sizes and the mouse position are in these units;
// the whole logical screen fills the whole window.
void SetLogicalResolution(int width, int height);
int LogicalWidth();
int LogicalHeight();

// Reads every pending event of the window system: keys, typed characters and the mouse go to
// the input queues (input.h), window events to the event queue below.
void PollWindowSystem();
// The next window event, kWindowEventNone when none is left. Also remembered as the current
// event until the next call.
int PopWindowEvent();
// The event that the last PopWindowEvent returned.
int CurrentWindowEvent();

// True once SIGINT or SIGTERM has been received (handlers installed by InstallTerminationHandlers,
// which OpenWindow also calls), or RequestTermination was called.
bool TerminationRequested();
void InstallTerminationHandlers();
void RequestTermination();

// The GL_VENDOR string of the context, one byte per character; empty without a context.
Text GlVendorText();

// Ends the frame and shows it. A frame equal to the one on screen is skipped (not drawn, not
// swapped); after a window event the next frame is always shown. Without vsync (swap interval 0)
// unless waitVsync is true.
void Flip(bool waitVsync = false);

}  // namespace tarvolis
