// The model and HTTP server texts of a device, as the scan workers and the panel ask for them:
// text wrappers of the engine's HTTP model and server probes, for "192." addresses only.
#pragma once

#include "base/text.h"

namespace tarvolis {

// The model texts ProbeHttpModel finds within ProbeTimeLimitMs, or "".
Text ProbeModelText(TextView ip);
// The Server header texts ProbeHttpServer finds within 5000 ms, or "".
Text ProbeHttpServerText(TextView ip);

}  // namespace tarvolis
