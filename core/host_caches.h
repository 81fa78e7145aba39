// Host-name and DHCP vendor-class caches keyed by hardware address.
// Not built yet: lookups find nothing and additions are dropped.
#pragma once

#include "identify/text.h"

namespace tarvolis {

Text LookupHostCache(TextView key);
void AddHostCacheName(TextView key, TextView name);
Text LookupDhcpVendor(TextView mac);
void AddDhcpVendor(TextView mac, TextView vclass);

}  // namespace tarvolis
