#include "screen/grid_lookups.h"

#include <string>

#include "core/shared_state.h"
#include "identify/text_keys.h"
#include "probes/smb_name.h"

namespace tarvolis::grid_lookups {

// Placeholder: the icon override list is not built yet.
int32_t IconOverrideFor(TextView, TextView) { return -1; }
// Placeholder: the device name list is not built yet.
Text CustomNameFor(TextView, TextView) { return {}; }
// Placeholder: the dual-port NAS rule is not built yet.
bool IsSecondNasPort(int32_t) { return false; }

bool IsMarkedIp(TextView ip) {
  if (ip.empty()) return false;
  Text item = u"|";
  item.append(ip);
  item.push_back(u'|');
  return Shared().StalledIps.find(item) != Text::npos;
}

Text FallbackHostName(TextView vendor, TextView mac) {
  static const Text kNoHost = u"no host";
  if (vendor.empty() || mac.empty()) return kNoHost;
  char out[128] = {};
  const std::string vendorBytes = TextToBytes(vendor);
  const std::string macBytes = TextToBytes(mac);
  if (VendorMacName(vendorBytes.c_str(), macBytes.c_str(), out, sizeof out) != 1) return kNoHost;
  out[sizeof out - 1] = 0;
  const Text name = Trim(BytesToText(out));
  return name.empty() ? kNoHost : name;
}

// Placeholders: the model and vendor tables are not built yet.
Text GoogleModelName(TextView) { return {}; }
Text AppleModelName(TextView) { return {}; }

}  // namespace tarvolis::grid_lookups
