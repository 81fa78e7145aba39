// Short sounds through SDL2_mixer: WAV clips loaded from bytes, played on a channel, and the
// question whether a channel still plays.
//
// Provides: opening the default audio device once (SDL_AUDIODRIVER=dummy works; without any
// audio device every call degrades silently: loads still give handles, plays give no channel),
// sounds that live for the whole process, and one call per operation the sound queue needs.
// Leaves out: volume, music streams, mixing effects.
#pragma once

#include <cstdint>
#include <span>

namespace tarvolis {

// A sound handle; id 0 is "no sound".
struct Sound {
  int id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Sound&) const = default;
};

// A playback channel; -1 is "none".
using SoundChannel = int;
inline constexpr SoundChannel kNoChannel = -1;

// Opens the default audio device; false (and silence afterwards) when there is none.
bool OpenAudio();
// Loads a WAV clip from bytes (kept alive by the caller, as embedded resources are). Empty
// handle when the bytes are not a WAV file.
Sound LoadSound(std::span<const uint8_t> wav);
// Plays the sound on a free channel; kNoChannel when it could not play.
SoundChannel PlaySound(Sound sound);
// True while the channel plays; false for kNoChannel.
bool ChannelPlaying(SoundChannel channel);

}  // namespace tarvolis
