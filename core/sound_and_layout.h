// Small main-thread services: the sound queue, the switch to the large layout, the 4K toggle of
// key "4" and the test device of key "T".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/text.h"
#include "platform/sound.h"

namespace tarvolis {

// ---- Sound queue ---------------------------------------------------------------------------------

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

// ---- Layout --------------------------------------------------------------------------------------

// Devices above which the large layout is used.
inline constexpr int32_t kLargeLayoutDeviceThreshold = 40;

// Requests (while a scan runs) or performs the large layout when more than 40 devices are known.
// On a scan worker it only sets LargeLayoutRequest, so the window changes on the main thread.
void CheckLargeLayout();

// ---- 4K toggle -----------------------------------------------------------------------------------

// Key "4": flips the 4K flag file, shows the notice and ends the program; never returns.
[[noreturn]] void ToggleDisplay4k();
// Writes (on, atomically, the line "4K") or deletes (off) the 4K flag file in the cache folder.
void WriteDisplay4kFlag(bool on);
// The four-second notice about the display mode.
void ShowDisplayModeNotice(bool on);

// ---- Test device ---------------------------------------------------------------------------------

inline constexpr int64_t TestPhaseIntervalMs = 3000;
// The host name of the second phase.
inline constexpr const char16_t* kTestDeviceHostName = u"MODEMTIM AP C  Home Gateway";

// Key "T": adds a test device, or arms the device-limit warning once when the table is full.
void AddTestDeviceOrWarn();
// A test device on the local subnet.
void CreateTestDevice();
// A test device on the subnet of the prefix ("192.168.1."): the highest free host number
// 253 .. 2; nothing when all are taken.
void CreateTestDeviceOnSubnet(TextView prefix);
// "00:AA:BB:CC:DD:" + the host number as two upper-case hexadecimal digits.
Text TestDeviceMac(int32_t hostNumber);
// Once per frame: moves each test device to its next phase when due.
void AdvanceTestDevices();

}  // namespace tarvolis
