// The scan log: the device table of the last cycle written to a text file in LOG.
#pragma once

#include <cstdint>

namespace tarvolis {

// Writes the scan log of the cycle that took `seconds`.
void WriteScanLog(float seconds, int32_t cycle);

}  // namespace tarvolis
