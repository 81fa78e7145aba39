#include "identify/model_banner_rules.h"

// Not built yet: no extender is recognised.

namespace tarvolis {

int32_t ApplyTpLinkExtenderRule(int32_t) { return 0; }

}  // namespace tarvolis
