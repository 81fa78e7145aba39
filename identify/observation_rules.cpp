#include "identify/observation_rules.h"

#include "identify/text_keys.h"
#include "identify/vendor_tables.h"

namespace tarvolis {

Observation ObserveDevice(const TDeviceInfo& info, TextView) {
  Observation obs;
  obs.vendor = NormalizeBshVendor(info.vendor);
  obs.RuleOs = info.os;
  // A randomised address probed without an operating system is taken for a phone's.
  if (obs.RuleOs == 0 && IsLocallyAdministeredMac(info.mac)) obs.RuleOs = 14;
  obs.OsUnset = obs.RuleOs == 0;
  obs.LaptopHint = IsLaptopOdmVendor(obs.vendor);
  obs.DesktopHint = IsPcBoardVendor(obs.vendor);
  return obs;
}

}  // namespace tarvolis
