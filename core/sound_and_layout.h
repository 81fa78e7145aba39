// Small main-thread services: the sound queue, the switch to the large layout, the 4K toggle of
// key "4" and the test device of key "T".
#pragma once

#include "platform/sound.h"

namespace tarvolis {

// Plays the sound now, or queues it behind the one playing (never twice in a row).
void QueueSound(Sound sound);
// Once per frame: starts the next queued sound when the channel is free.
void PumpSoundQueue();
// Requests or performs the large layout when more than 40 devices are known.
void CheckLargeLayout();

// Key "4": flips the 4K flag file, shows the notice and ends the program; never returns.
[[noreturn]] void ToggleDisplay4k();
// Writes (on) or deletes (off) the 4K flag file.
void WriteDisplay4kFlag(bool on);
// The four-second notice about the display mode.
void ShowDisplayModeNotice(bool on);

// Key "T": adds a test device, or warns when one cannot be added.
void AddTestDeviceOrWarn();
void CreateTestDevice();
// Once per frame: moves each test device to its next phase when due.
void AdvanceTestDevices();

}  // namespace tarvolis
