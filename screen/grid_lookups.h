// The user-list and model-table lookups the grid needs that their modules do not offer yet, gathered in one place so that each
// is a single call into its owner's module once that module offers it.
#pragma once

#include <cstdint>

#include "identify/text.h"

namespace tarvolis::grid_lookups {

// Icon code chosen by the user for the device, 0 or less when none (takes IconOverrideMutex).
int32_t IconOverrideFor(TextView mac, TextView hostNames);
// The user's name for the device, empty when none (takes DeviceNamesMutex).
Text CustomNameFor(TextView mac, TextView hostNames);
// True when the slot is the second network port of the dual-port NAS. The caller holds StatusMutex.
bool IsSecondNasPort(int32_t slot);
// True when the address is among StalledIps. The caller holds StatusMutex.
bool IsMarkedIp(TextView ip);
// Display name from vendor and hardware address; "no host" when either is empty.
Text FallbackHostName(TextView vendor, TextView mac);

// Product names from model, DHCP and banner texts; empty when the text names none.
Text GoogleModelName(TextView text);
Text AppleModelName(TextView text);

}  // namespace tarvolis::grid_lookups
