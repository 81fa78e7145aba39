// The model and HTTP server texts of a device, as the scan workers and the panel ask for them.
// Not built yet: both are empty.
#pragma once

#include "identify/text.h"

namespace tarvolis {

Text ProbeModelText(TextView ip);
Text ProbeHttpServerText(TextView ip);

}  // namespace tarvolis
