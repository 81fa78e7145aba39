// Host-name and DHCP vendor-class caches keyed by hardware address, kept across runs in
// CACHE/host_cache.dat and CACHE/dhcp_vendor_cache.dat (keyed-line files, model/key_files.h).
//
// Each holds at most kCacheCapacity entries in arrival order; a key present twice is served by
// its first entry. Every add that changes or merges an entry rewrites the whole file under the
// cache's mutex. HostCacheMutex may be taken inside StatusMutex; DhcpCacheMutex is never held
// with another mutex. The loaders run at start-up before any other thread and take no lock.
#pragma once

#include "base/text.h"

namespace tarvolis {

// Load the cache files (start-up, after the counts are set to 0, only when the file exists).
void LoadHostCache();
void LoadDhcpVendorCache();

// The cached host-name list of a key; "" when not cached or the key is blank.
Text LookupHostCache(TextView key);
// Merges a host name into the key's list (a new entry when absent and there is room) and
// rewrites the file. Empty keys and unusable names (empty, IPv4 texts) change nothing.
void AddHostCacheName(TextView key, TextView name);
// The cached vendor classes of a usable, globally administered address; "" otherwise.
Text LookupDhcpVendor(TextView mac);
// Merges a vendor class into the address's list and rewrites the file; addresses that are not
// usable or are locally administered, and unusable classes, change nothing.
void AddDhcpVendor(TextView mac, TextView vclass);

// Rewrite the files from memory; the caller holds the cache's mutex.
void SaveHostCache();
void SaveDhcpVendorCache();

// Number of valid entries (takes the cache's mutex).
int HostCacheCount();
int DhcpCacheCount();

// Tests: empties both caches (count 0). Only while no other thread uses them.
void ResetHostCachesForTest();

}  // namespace tarvolis
