#include "identify/host_product_rules.h"

namespace tarvolis {

void ApplyHostProductRules(const HostRuleInput&, HostRuleOutput&) {}

}  // namespace tarvolis
