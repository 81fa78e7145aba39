// Everything start-up loads: the cache folder migration, the host-name, DHCP-vendor and device
// caches, the user lists, the alert settings, the 4K flag and the manufacturer database.
#pragma once

#include "core/cache_folder.h"   // MigrateCacheFiles
#include "core/device_cache.h"   // LoadDeviceCache
#include "core/host_caches.h"    // LoadHostCache, LoadDhcpVendorCache
#include "core/oui_database.h"   // LoadOuiDatabase, OuiDatabaseLoaded
#include "core/user_lists.h"     // LoadIconOverrides, LoadDeviceNames, LoadEmailAlertConfig, ReadDisplay4kFlag
