// Placeholder: the cycle passes are not built yet; each call does nothing.
#include "core/cycle_passes.h"

namespace tarvolis {

void OnNeighbourEntry(const char*, const char*, int) {}
int32_t IsMacMissingCycles(TextView) { return 0; }
void WakeSweepThread(TWakeSweepTask) {}
int32_t AddMulticastOnlyDevices() { return 0; }
void AgeDevicesAtCycleEnd() {}
void ApplyTrustFile() {}

}  // namespace tarvolis
