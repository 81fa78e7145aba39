// Everything start-up loads: the cache folder migration, the host-name, DHCP-vendor and device
// caches, the user lists, the alert settings, the 4K flag and the manufacturer database.
#pragma once

#include "model/cache_folder.h"   // MigrateCacheFiles
#include "model/device_cache.h"   // LoadDeviceCache
#include "model/host_caches.h"    // LoadHostCache, LoadDhcpVendorCache
#include "model/oui_database.h"   // LoadOuiDatabase, OuiDatabaseLoaded
#include "model/user_lists.h"     // LoadIconOverrides, LoadDeviceNames, LoadEmailAlertConfig, ReadDisplay4kFlag
