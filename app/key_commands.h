// The commands of two keys: the 4K toggle of key "4" and the test device of key "T". Main thread.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tarvolis {

// ---- 4K toggle -----------------------------------------------------------------------------------

// Key "4": flips the 4K flag file, shows the notice and ends the program; never returns.
[[noreturn]] void ToggleDisplay4k();
// Writes (on, atomically, the line "4K") or deletes (off) the 4K flag file in the cache folder.
void WriteDisplay4kFlag(bool on);
// How long the notice about the display mode shows.
inline constexpr int64_t kDisplayModeNoticeMs = 4000;
// The notice about the display mode, for kDisplayModeNoticeMs.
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
