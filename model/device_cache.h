// The device cache: what identification learnt of a device, stored by hardware address across
// runs in CACHE/device_cache.dat, one line per entry of eleven "|"-joined fields.
//
// Only usable, globally administered addresses are cached (at most kCacheCapacity entries, in
// arrival order; an address present twice is served by its first entry). Text fields are
// written in the escaped form "#E#" + text with "%", "|", CR and LF as %25, %7C, %0D, %0A, so
// no field splits its line; fields without the prefix (older files) are read as plain text.
// Lock order: StatusMutex, then HostCacheMutex or DeviceCacheMutex, never both cache mutexes.
#pragma once

#include <cstdint>
#include <vector>

#include "model/device_table.h"

namespace tarvolis {

// One cached device; texts "" and codes 0 mean nothing known.
struct DeviceCacheEntry {
  Text mac;  // trimmed, upper-cased
  Text vendor;
  Text model;
  Text httpServer;
  Text dhcpClass;
  int32_t osScan = 0;
  int32_t osAssigned = 0;
  int32_t osFinal = 0;
  int32_t type = 0;
  Text probeNames;  // without "PORTE TCP:" items
  Text hostNames;
};

// Loads the cache file (start-up, after the count is set to 0, only when the file exists).
void LoadDeviceCache();
// Applies cached names, vendor, model, codes and descriptions to the slot; StatusMutex held.
void ApplyCachesToDevice(int32_t slot);
// Fills empty fields of a probed record from the cache; no lock held.
void FillDeviceInfoFromCache(TDeviceInfo& info);
// Stores the slot's values in the cache and rewrites its file; StatusMutex held.
void UpdateDeviceCacheEntry(int32_t slot);

// Index of the first entry of a usable, globally administered address; -1 otherwise.
// The caller holds DeviceCacheMutex.
int32_t FindDeviceCacheIndex(TextView mac);
// Rewrites the file from memory (atomically); the caller holds DeviceCacheMutex.
void SaveDeviceCache();

// "#E#" + the text with "%", "|", CR, LF escaped; NUL, which ends a line when read, is dropped.
Text EscapeCacheField(TextView text);
// The inverse for a "#E#" field; any other text is returned unchanged.
Text UnescapeField(TextView field);

// A copy of the entries (takes DeviceCacheMutex).
std::vector<DeviceCacheEntry> DeviceCacheEntries();

// Tests: empties the cache (count 0). Only while no other thread uses it.
void ResetDeviceCacheForTest();

}  // namespace tarvolis
