// Arming of the new-device alerts: once, during cycle 2, when it has run for 20 s. The frame
// loop, the alert queue and the ALERT EMAIL button all apply this one rule.
#pragma once

#include <cstdint>

namespace tarvolis {

// True when alerts are to be armed now.
bool AlertArmingDue(bool armed, int32_t cycleNumber, int64_t cycle2Start, int64_t now);

// Arms the alerts when the rule says so and shows the banner that tells it. Safe from any
// thread; the banner is shown by the one call that arms.
void ArmAlerts();

}  // namespace tarvolis
