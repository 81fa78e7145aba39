// Mapping from the window system's key symbols to the Windows key codes of input.h.
//
// Provides: one table lookup, with the SDL key symbol passed as a plain integer so that this
// header needs no SDL type. Used by the input layer and by its tests. Keypad digits give the
// Windows numpad codes (96-105), keypad Enter gives Enter. Leaves out: scan codes, OEM
// punctuation keys.
#pragma once

#include <cstdint>

namespace tarvolis {

// The Windows key code for an SDL_Keycode value; 0 when the key has none.
int WindowsKeyCodeForSdlKey(int32_t sdlKey);

}  // namespace tarvolis
