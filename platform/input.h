// Keyboard and mouse as the screens read them: key hits by Windows key code, the typed
// characters queue, the pointer in logical units and button hits.
//
// Provides: per-key hit counters filled by PollWindowSystem (window.h) and cleared by each
// query, a queue of typed characters (16-bit code units, from the window system's text input),
// the pointer position mapped to logical units, button hit counters and button states, and
// Simulate* calls through which tests feed the same queues without a window.
// Leaves out: key repeat as separate hits (a held key is one press), modifier queries, IME
// composition, wheel and touch input.
#pragma once

#include "base/text.h"

namespace tarvolis {

// Windows key codes that the screens read.
enum KeyCode : int {
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyEnd = 35,
  kKeyHome = 36,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyDelete = 46,
  kKey4 = 52,
  kKeyT = 84,
};

// Mouse buttons.
enum MouseButton : int { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 3 };

// Presses of the key since the last query of that key (0 when none); the count is reset.
int KeyHit(int keyCode);
// Discards every pending key hit and typed character.
void FlushKeys();
// The next typed character, 0 when the queue is empty.
char16_t NextTypedChar();

// Pointer position in logical units (may lie outside the logical screen).
double MouseX();
double MouseY();
// Presses of the button since the last query of that button; the count is reset.
int MouseHit(int button);
// True while the button is held.
bool MouseDown(int button);

// Test hooks: feed the queues as the window system would.
void SimulateKeyPress(int keyCode);
void SimulateTypedText(TextView text);
void SimulateMouseMove(double logicalX, double logicalY);
void SimulateMouseButton(int button, bool down);

}  // namespace tarvolis
