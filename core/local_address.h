// The local IPv4 address and the subnet it gives.
#pragma once

#include <cstdint>

#include "identify/text.h"

namespace tarvolis {

// The local address that routes toward the internet, "127.0.0.1" when there is none.
Text GetLocalIp();
// ip up to and including its last "."; "192.168.1." when ip holds no ".".
Text SubnetPrefix(TextView ip);
// 0 for the empty text, "127.0.0.1" and "0.0.0.0" (whole-text comparison), else 1.
int32_t IsUsableIp(TextView ip);

}  // namespace tarvolis
