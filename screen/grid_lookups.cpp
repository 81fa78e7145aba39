#include "screen/grid_lookups.h"

namespace tarvolis::grid_lookups {

// Placeholders: the model and vendor tables are not built yet.
Text GoogleModelName(TextView) { return {}; }
Text AppleModelName(TextView) { return {}; }

}  // namespace tarvolis::grid_lookups
