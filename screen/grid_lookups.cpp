#include "screen/grid_lookups.h"

#include "core/shared_state.h"
#include "identify/text_keys.h"

namespace tarvolis::grid_lookups {

// Placeholder: the icon override list is not built yet.
int32_t IconOverrideFor(TextView, TextView) { return -1; }
// Placeholder: the device name list is not built yet.
Text CustomNameFor(TextView, TextView) { return {}; }
// Placeholder: the observation list is not built yet.
void RefreshObservedFlag(int32_t) {}
// Placeholder: the dual-port NAS rule is not built yet.
bool IsSecondNasPort(int32_t) { return false; }

bool IsMarkedIp(TextView ip) {
  if (ip.empty()) return false;
  Text item = u"|";
  item.append(ip);
  item.push_back(u'|');
  return Shared().StalledIps.find(item) != Text::npos;
}

// Placeholder: the vendor-and-address name is not built yet.
Text FallbackHostName(TextView, TextView) { return u"no host"; }

// Placeholders: the model, banner and vendor tables are not built yet.
int32_t OsFromModel(TextView, int32_t current) { return current; }
Text GoogleModelName(TextView) { return {}; }
Text AppleModelName(TextView) { return {}; }
Text AnnotateHttpServer(TextView text) { return Trim(text); }
Text RenameTimeCapsule(TextView probeNames, TextView) { return Text(probeNames); }

}  // namespace tarvolis::grid_lookups
