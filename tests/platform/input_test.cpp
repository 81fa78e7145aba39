/*
 * Checks how SDL keys translate to Windows key codes, and the key, typed-text and mouse state that
 * the input functions keep between calls. The InputTest cases feed events in through the Simulate
 * functions and read them back through the query functions. Reading a hit count or a typed
 * character also consumes it, so the order of the expectations within a case matters.
 */
#include "platform/input.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "platform/key_codes.h"

namespace tarvolis {
namespace {

// Letters map to their uppercase code: SDLK_t is 116 in SDL and becomes 84. The keypad's Enter
// shares 13 with Return, but its digits stay apart from the top row: 52 for SDLK_4, 100 for
// SDLK_KP_4.
TEST(KeyCodes, WindowsCodesOfTheKeysTheScreensRead) {
  struct Case {
    SDL_Keycode sdl;
    int vk;
  } cases[] = {
      {SDLK_BACKSPACE, 8}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},
      {SDLK_END, 35},      {SDLK_HOME, 36},   {SDLK_LEFT, 37},     {SDLK_RIGHT, 39},
      {SDLK_DELETE, 46},   {SDLK_4, 52},      {SDLK_t, 84},        {SDLK_a, 65},
      {SDLK_z, 90},        {SDLK_0, 48},      {SDLK_9, 57},        {SDLK_UP, 38},
      {SDLK_DOWN, 40},     {SDLK_SPACE, 32},  {SDLK_TAB, 9},       {SDLK_F1, 112},
      {SDLK_F12, 123},     {SDLK_KP_4, 100},  {SDLK_KP_0, 96},
      // Keys without a code the program knows.
      {SDLK_UNKNOWN, 0},   {SDLK_MENU, 0},    {SDLK_F13, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowsKeyCodeForSdlKey(c.sdl), c.vk) << "SDL key " << c.sdl;
  }
}

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    FlushKeys();
    // The mouse counts are emptied by reading them; the results are of no use here.
    MouseHit(kMouseLeft);
    MouseHit(kMouseRight);
  }
};

TEST_F(InputTest, KeyHitCountsPressesSinceTheLastQueryOfThatKey) {
  SimulateKeyPress(kKeyEscape);
  SimulateKeyPress(kKeyEscape);
  SimulateKeyPress(kKeyEnter);
  EXPECT_EQ(KeyHit(kKeyEscape), 2);
  EXPECT_EQ(KeyHit(kKeyEscape), 0);  // reset by the query
  EXPECT_EQ(KeyHit(kKeyEnter), 1);   // other keys keep their own count
  // Codes outside the range of keys, negative or too large, read as never pressed.
  EXPECT_EQ(KeyHit(-1), 0);
  EXPECT_EQ(KeyHit(300), 0);
}

TEST_F(InputTest, FlushDiscardsKeyHitsAndTypedCharacters) {
  SimulateKeyPress(kKeyT);
  SimulateTypedText(u"ab");
  FlushKeys();
  EXPECT_EQ(KeyHit(kKeyT), 0);
  EXPECT_EQ(NextTypedChar(), 0);
}

TEST_F(InputTest, TypedCharactersComeOutInOrderAndTheQueueIsBounded) {
  // The first character is not ASCII, so it must come out as one UTF-16 unit, not as two UTF-8
  // bytes.
  SimulateTypedText(u"\u00e8|x");
  EXPECT_EQ(NextTypedChar(), u'\u00e8');
  EXPECT_EQ(NextTypedChar(), u'|');
  EXPECT_EQ(NextTypedChar(), u'x');
  EXPECT_EQ(NextTypedChar(), 0);

  // Filling without reading overflows the queue; the loop then counts what was kept, with 0
  // marking its end.
  SimulateTypedText(Text(1000, u'a'));
  int n = 0;
  while (NextTypedChar() != 0) ++n;
  EXPECT_GT(n, 100);  // enough for the longest field
  EXPECT_LT(n, 1000);
}

TEST_F(InputTest, MouseHitCountsPressesNotHoldingAndKeepsThePosition) {
  SimulateMouseMove(123.5, 45);
  SimulateMouseButton(kMouseLeft, true);
  SimulateMouseButton(kMouseLeft, true);  // still held: no new press
  EXPECT_TRUE(MouseDown(kMouseLeft));
  SimulateMouseButton(kMouseLeft, false);
  SimulateMouseButton(kMouseLeft, true);
  SimulateMouseButton(kMouseLeft, false);
  EXPECT_FALSE(MouseDown(kMouseLeft));
  // Three downs were sent, but only two followed a released state.
  EXPECT_EQ(MouseHit(kMouseLeft), 2);
  EXPECT_EQ(MouseHit(kMouseLeft), 0);
  EXPECT_EQ(MouseHit(kMouseRight), 0);
  EXPECT_DOUBLE_EQ(MouseX(), 123.5);
  EXPECT_DOUBLE_EQ(MouseY(), 45);
  EXPECT_EQ(MouseHit(7), 0);
  EXPECT_FALSE(MouseDown(0));
}

}  // namespace
}  // namespace tarvolis
