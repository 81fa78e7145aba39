// The user-list and model-table lookups the grid needs, gathered in one place so that each
// is a single call into its owner's module once that module offers it.
#pragma once

#include <cstdint>

#include "identify/text.h"

namespace tarvolis::grid_lookups {

// Icon code chosen by the user for the device, 0 or less when none (takes IconOverrideMutex).
int32_t IconOverrideFor(TextView mac, TextView hostNames);
// The user's name for the device, empty when none (takes DeviceNamesMutex).
Text CustomNameFor(TextView mac, TextView hostNames);
// Re-reads the slot's observation flag from the observation list. The caller holds StatusMutex.
void RefreshObservedFlag(int32_t slot);
// True when the slot is the second network port of the dual-port NAS. The caller holds StatusMutex.
bool IsSecondNasPort(int32_t slot);
// True when the address is among StalledIps. The caller holds StatusMutex.
bool IsMarkedIp(TextView ip);
// Display name from vendor and hardware address; "no host" when either is empty.
Text FallbackHostName(TextView vendor, TextView mac);

// Model and banner texts.
int32_t OsFromModel(TextView text, int32_t current);
Text GoogleModelName(TextView text);
Text AppleModelName(TextView text);
Text AnnotateHttpServer(TextView text);
Text RenameTimeCapsule(TextView probeNames, TextView hostNames);

}  // namespace tarvolis::grid_lookups
