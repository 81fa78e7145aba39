// The opening of a registration: a first opinion of the device from its hardware-address prefix,
// its vendor keywords and its DHCP class, worked out before any slot is touched.
#pragma once

#include <cstdint>

#include "model/device_table.h"

namespace tarvolis {

struct Observation {
  Text vendor;           // probed vendor, normalised (BSH form, registration-authority text)
  Text RulePhrase;       // phrases of the prefix and vendor rules, concatenated as stored
  int32_t RuleType = 0;  // DeviceTypeCode, 0 none
  int32_t RuleOs = 0;    // OsCode candidate
  bool NoSpecificMatch = true;  // no rule has named a specific kind of device yet
  bool OsUnset = false;
  bool LaptopHint = false;
  bool DesktopHint = false;
};

// key is the registration key of the device (a hardware address or "MDNS:" + address). Some
// rules add the device to the trust list at once. The caller holds StatusMutex.
Observation ObserveDevice(const TDeviceInfo& info, TextView key);

}  // namespace tarvolis
