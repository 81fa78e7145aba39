// The sound queue: short sounds played one after another through the mixer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/sound.h"

namespace tarvolis {

// The playback side the sound queue drives: the platform mixer, or a fake in tests.
struct SoundOutput {
  std::function<SoundChannel(Sound)> play;
  std::function<bool(SoundChannel)> playing;
};

// Short sounds played one after another: a sound plays at once when nothing plays and nothing
// waits, otherwise it waits in a ring of 32 (never the same sound twice in a row; a full ring
// drops it). Safe from any thread, also with StatusMutex held: a lock of its own guards the ring
// and the channel, and nothing but the mixer is called while it is held.
class SoundQueueRing {
 public:
  static constexpr int32_t kSize = 32;

  explicit SoundQueueRing(SoundOutput output);

  void Queue(Sound sound);
  // Starts the next waiting sound when the channel is free.
  void Pump();
  int32_t Count() const;
  // Plays through output from now on, with nothing waiting and no channel playing.
  void ReplaceOutput(SoundOutput output);

 private:
  mutable std::mutex mutex_;
  SoundOutput output_;
  std::array<Sound, kSize> entries_{};
  int32_t count_ = 0;
  int32_t head_ = 0;  // next read index
  int32_t tail_ = 0;  // next write index
  SoundChannel channel_ = kNoChannel;
};

// The program's queue, playing through the platform mixer.
SoundQueueRing& ProgramSoundQueue();

// Plays the sound now, or queues it behind the one playing (never twice in a row).
void QueueSound(Sound sound);
// Once per frame: starts the next queued sound when the channel is free.
void PumpSoundQueue();

// Tests: the program's queue plays through output, emptied; an output without play restores
// the platform mixer.
void SetSoundOutputForTest(SoundOutput output);

}  // namespace tarvolis
