// A device's identity key for the stores: the hardware address, or a host-name key for
// locally administered (randomised) addresses.
#pragma once

#include "base/text.h"

namespace tarvolis {

// "" for an empty address; the trimmed upper-cased address when it is not locally administered
// ("MDNS:" keys included); "HOST:" + the letters and digits of the upper-cased host names when
// it is and the names are meaningful; "" otherwise (no store keeps anything under it).
Text DeviceKey(TextView mac, TextView hostNames);

}  // namespace tarvolis
