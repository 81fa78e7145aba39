#include "identify/port_rules.h"

// Not built yet: no port has a description and no rule changes anything.

namespace tarvolis {

Text PortServiceName(int32_t) { return u"Servizio proprietario / non identificato"; }
Text PortsSummary(TextView list) { return Text(list); }
bool PortListHas(TextView, int32_t) { return false; }
void ApplyApplePortRule(int32_t, TextView) {}
void ApplyAndroidPort6100Rule(int32_t) {}
void ApplyAmazonFireTvRule(int32_t) {}
void ApplyPort5000Rule(int32_t) {}
int32_t ApplyHpDesktopRule(int32_t, TextView) { return 0; }
Text MarkSonoffOpened(TextView description) { return Text(description); }
void ApplyEspressifRule(int32_t) {}
void ApplyZimaServerRule(int32_t) {}
void ApplyTpLinkBe3600Rule(int32_t) {}

}  // namespace tarvolis
