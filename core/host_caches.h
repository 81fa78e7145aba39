// Host-name and DHCP vendor-class caches keyed by hardware address.
// Not built yet: lookups find nothing and additions are dropped.
#pragma once

#include "identify/text.h"

namespace tarvolis {

// Load the cache files (start-up, after the counts are set to 0, only when the file exists).
void LoadHostCache();
void LoadDhcpVendorCache();

Text LookupHostCache(TextView key);
void AddHostCacheName(TextView key, TextView name);
Text LookupDhcpVendor(TextView mac);
void AddDhcpVendor(TextView mac, TextView vclass);

}  // namespace tarvolis
