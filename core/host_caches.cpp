#include "core/host_caches.h"

namespace tarvolis {

void LoadHostCache() {}
void LoadDhcpVendorCache() {}
Text LookupHostCache(TextView) { return Text(); }
void AddHostCacheName(TextView, TextView) {}
Text LookupDhcpVendor(TextView) { return Text(); }
void AddDhcpVendor(TextView, TextView) {}

}  // namespace tarvolis
