// SDL key symbols to Windows key codes.
#include "platform/key_codes.h"

#include <SDL2/SDL_keycode.h>

namespace tarvolis {
namespace {

// Turns a key symbol into a key code by the cheapest rule that fits: arithmetic for letters,
// digits and F1 to F12, position in an array for keypad digits, and a table scan for the rest. A
// symbol that matches none of them gives 0.
struct KeyRow {
  SDL_Keycode sdl;
  int vk;
};

// Keys other than letters, digits and function keys, which are mapped by range below.
constexpr KeyRow kKeys[] = {
    {SDLK_BACKSPACE, 8},  {SDLK_TAB, 9},         {SDLK_RETURN, 13},    {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},    {SDLK_RSHIFT, 16},     {SDLK_LCTRL, 17},     {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},      {SDLK_RALT, 18},       {SDLK_PAUSE, 19},     {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},    {SDLK_SPACE, 32},      {SDLK_PAGEUP, 33},    {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},       {SDLK_HOME, 36},       {SDLK_LEFT, 37},      {SDLK_UP, 38},
    {SDLK_RIGHT, 39},     {SDLK_DOWN, 40},       {SDLK_INSERT, 45},    {SDLK_DELETE, 46},
    {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107}, {SDLK_KP_MINUS, 109}, {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111},
};

// The index is the digit. SDL places keypad 0 after 9, so subtracting from the first symbol would
// not work here.
constexpr SDL_Keycode kKeypadDigits[10] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                           SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

}  // namespace

int WindowsKeyCodeForSdlKey(int32_t sdlKey) {
  // SDL letter symbols are lowercase and Windows codes uppercase: SDLK_c gives 'A' + 2 = 67.
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return '0' + (sdlKey - SDLK_0);
  // F1 is 112, so F5 gives 116.
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return 112 + (sdlKey - SDLK_F1);
  for (int i = 0; i < 10; ++i) {
    if (kKeypadDigits[i] == sdlKey) return 96 + i;
  }
  // Several symbols may share a code, as left and right Shift both give 16.
  for (const KeyRow& row : kKeys) {
    if (row.sdl == sdlKey) return row.vk;
  }
  return 0;
}

}  // namespace tarvolis
