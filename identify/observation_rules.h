// The opening of a registration: rules on the hardware-address prefix, the vendor keywords and
// the DHCP class, worked out before any slot is touched.
// Not built yet beyond the vendor normalisation, the randomised-address code and the PC hints:
// no prefix, keyword or class rule fires.
#pragma once

#include <cstdint>

#include "core/device_table.h"

namespace tarvolis {

struct Observation {
  Text vendor;           // probed vendor, normalised
  Text RulePhrase;       // phrases of the prefix and vendor rules, as stored
  int32_t RuleType = 0;  // DeviceTypeCode, 0 none
  int32_t RuleOs = 0;    // OsCode candidate
  bool NoSpecificMatch = false;
  bool OsUnset = false;
  bool LaptopHint = false;
  bool DesktopHint = false;
};

// key is the registration key of the device; the caller holds StatusMutex.
Observation ObserveDevice(const TDeviceInfo& info, TextView key);

}  // namespace tarvolis
