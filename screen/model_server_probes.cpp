/*
 * Both functions ignore the address and return an empty text.
 */
#include "screen/model_server_probes.h"

namespace tarvolis {

Text ProbeModelText(TextView) { return Text(); }
Text ProbeHttpServerText(TextView) { return Text(); }

}  // namespace tarvolis
