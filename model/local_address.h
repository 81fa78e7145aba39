// The local IPv4 address and the subnet it gives.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tarvolis {

// The local address that routes toward the internet, "127.0.0.1" when there is none.
Text GetLocalIp();
// ip up to and including its last "."; "192.168.1." when ip holds no ".".
Text SubnetPrefix(TextView ip);
// 0 for the empty text, "127.0.0.1" and "0.0.0.0" (whole-text comparison), else 1.
int32_t IsUsableIp(TextView ip);

// The probes' one rule of the addresses the program probes, records and shows
// (IsLocalSubnetHost) for texts: ip is a host 1-254 of the /24 of localIp, a "192." address.
bool IsLocalSubnetHost(TextView ip, TextView localIp);
// The same against the local address of this run (ReadLocalIp: takes StatusMutex).
bool IsProbedAddress(TextView ip);

}  // namespace tarvolis
