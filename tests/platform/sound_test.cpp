#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "resources/resources.h"

namespace tarvolis {
namespace {

// With the dummy driver or no audio device at all, sounds load and playing never fails loudly.
TEST(Sound, LoadsWavsRefusesOtherBytesAndPlaysOrStaysSilent) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  OpenAudio();
  Sound s = LoadSound(FindResource("piccolo.wav"));
  ASSERT_TRUE(s);
  Sound other = LoadSound(FindResource("shut.wav"));
  EXPECT_TRUE(other);
  EXPECT_NE(s, other);

  const uint8_t junk[] = {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  EXPECT_FALSE(LoadSound(junk));
  EXPECT_FALSE(LoadSound({}));

  EXPECT_EQ(PlaySound(Sound{}), kNoChannel);
  EXPECT_EQ(PlaySound(Sound{999}), kNoChannel);
  EXPECT_FALSE(ChannelPlaying(kNoChannel));
  SoundChannel ch = PlaySound(s);
  if (ch != kNoChannel) {
    EXPECT_GE(ch, 0);
  }
}

}  // namespace
}  // namespace tarvolis
