// Sounds through SDL2_mixer. Without an audio device everything stays silent but valid.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sound.h"

namespace tarvolis {
namespace {

struct SoundState {
  std::mutex mutex;
  bool tried = false;
  bool open = false;
  std::vector<Mix_Chunk*> chunks{nullptr};  // index 0 = no sound; null chunk = silent sound
};

SoundState& S() {
  static SoundState* s = new SoundState();
  return *s;
}

bool OpenLocked(SoundState& s) {
  if (s.tried) return s.open;
  s.tried = true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(4);
  s.open = true;
  return true;
}

// A RIFF/WAVE header: what is accepted as a sound even when it cannot be decoded here.
bool LooksLikeWav(std::span<const uint8_t> b) {
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
         std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}

}  // namespace

bool OpenAudio() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return OpenLocked(S());
}

Sound LoadSound(std::span<const uint8_t> wav) {
  SoundState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!LooksLikeWav(wav)) return {};
  Mix_Chunk* chunk = nullptr;
  if (OpenLocked(s)) {
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) return {};
  }
  s.chunks.push_back(chunk);
  return Sound{static_cast<int>(s.chunks.size()) - 1};
}

SoundChannel PlaySound(Sound sound) {
  SoundState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open || sound.id <= 0 || sound.id >= static_cast<int>(s.chunks.size())) return kNoChannel;
  Mix_Chunk* chunk = s.chunks[static_cast<size_t>(sound.id)];
  if (!chunk) return kNoChannel;
  int channel = Mix_PlayChannel(-1, chunk, 0);
  return channel < 0 ? kNoChannel : channel;
}

bool ChannelPlaying(SoundChannel channel) {
  SoundState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open || channel < 0) return false;
  return Mix_Playing(channel) != 0;
}

}  // namespace tarvolis
