// The codes of the device table: the range of the device-type codes (DeviceType) and the
// operating-system codes (DeviceOsAssigned, DeviceOsScan, DeviceOsFinal), with the two rules by
// which the codes learnt of one device combine. identify/device_types.h and identify/os_codes.h
// give the codes their names, icons and meanings.
#pragma once

#include <cstdint>

namespace tarvolis {

// Device-type codes lie in 0 .. kTypeIconSlots - 1, one TypeIcons slot each.
inline constexpr int kTypeIconSlots = 100;

// Named codes; row k of kOsCodes gives the name code k shows.
enum OsCode : int32_t {
  kOsNone = 0,
  kOsAndroid = 1,
  kOsAndroidLinux = 2,
  kOsMicrocontroller = 3,
  kOsChromeOs = 4,
  kOsIos = 5,
  kOsLinux = 6,
  kOsMacos = 7,
  kOsWebOs = 8,
  kOsWindows = 9,
  kOsApple = 10,
  kOsWearOs = 11,
  kOsTizen = 12,
  kOsFireOs = 13,
  kOsAndroidOrIos = 14,
  kOsAndroidOrChromeOs = 15,
  kOsLinuxOrFireOs = 16,
  kOsLinuxEmbedded = 17,
  kOsLinuxNas = 18,
  kOsDebian = 19,
  kOsArch = 20,
  kOsUbuntu = 21,
  kOsMint = 22,
  kOsFedora = 23,
  kOsWindowsOrLinux = 24,
  kOsArduino = 25,
};

// The code to keep when a new code is learnt: specific knowledge is never replaced by vaguer.
int MergeOsCode(int stored, int fresh);
// The code shown (DeviceOsFinal) from the rules' code and the probes' code.
int PreferDistroOs(int assigned, int scan);

}  // namespace tarvolis
