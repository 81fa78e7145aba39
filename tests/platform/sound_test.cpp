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

// Without any usable audio device: sounds still load (so the start-up keeps its handles), and
// playing gives no channel. Runs in a fresh process, as the device is opened once per process.
TEST(Sound, WithoutAnAudioDeviceEverythingIsSilent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        bool opened = OpenAudio();
        Sound s = LoadSound(FindResource("nuovo.wav"));
        SoundChannel ch = PlaySound(s);
        std::exit(!opened && s && ch == kNoChannel && !ChannelPlaying(ch) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarvolis
