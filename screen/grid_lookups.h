// The model-table lookups the grid needs that their module does not offer yet.
#pragma once

#include "identify/text.h"

namespace tarvolis::grid_lookups {

// Product names from model, DHCP and banner texts; empty when the text names none.
Text GoogleModelName(TextView text);
Text AppleModelName(TextView text);

}  // namespace tarvolis::grid_lookups
