// Placeholder: the scan log is not built yet; nothing is written.
#include "screen/scan_log.h"

namespace tarvolis {

void WriteScanLog(float, int32_t) {}

}  // namespace tarvolis
