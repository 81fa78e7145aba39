#include "platform/sound_queue.h"

#include <utility>

namespace tarvolis {

SoundQueueRing::SoundQueueRing(SoundOutput output) : output_(std::move(output)) {}

void SoundQueueRing::Queue(Sound sound) {
  if (!sound) return;
  std::lock_guard lock(mutex_);
  if (count_ == 0 && (channel_ == kNoChannel || !output_.playing(channel_))) {
    channel_ = output_.play(sound);
    return;
  }
  if (count_ > 0 && entries_[(tail_ + kSize - 1) % kSize] == sound) return;
  if (count_ >= kSize) return;
  entries_[tail_] = sound;
  count_ += 1;
  tail_ = (tail_ + 1) % kSize;
}

void SoundQueueRing::Pump() {
  std::lock_guard lock(mutex_);
  if (count_ <= 0 || output_.playing(channel_)) return;
  const Sound next = entries_[head_];
  entries_[head_] = Sound{};
  count_ -= 1;
  head_ = (head_ + 1) % kSize;
  if (next) channel_ = output_.play(next);
}

int32_t SoundQueueRing::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

void SoundQueueRing::ReplaceOutput(SoundOutput output) {
  std::lock_guard lock(mutex_);
  output_ = std::move(output);
  entries_.fill(Sound{});
  count_ = 0;
  head_ = 0;
  tail_ = 0;
  channel_ = kNoChannel;
}

namespace {

SoundOutput MixerOutput() { return {&PlaySound, &ChannelPlaying}; }

}  // namespace

SoundQueueRing& ProgramSoundQueue() {
  static SoundQueueRing* const queue = new SoundQueueRing(MixerOutput());
  return *queue;
}

void QueueSound(Sound sound) { ProgramSoundQueue().Queue(sound); }
void PumpSoundQueue() { ProgramSoundQueue().Pump(); }

void SetSoundOutputForTest(SoundOutput output) {
  ProgramSoundQueue().ReplaceOutput(output.play ? std::move(output) : MixerOutput());
}

}  // namespace tarvolis
