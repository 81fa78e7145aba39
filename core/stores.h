// Loading the stores at start-up: the cache folder migration, the host-name, DHCP-vendor and
// device caches, the user lists, the alert settings, the 4K flag and the manufacturer database.
#pragma once

#include <cstdint>

#include "core/oui_database.h"  // LoadOuiDatabase, OuiDatabaseLoaded

namespace tarvolis {

// Moves old cache files into the cache folder, once, before anything is loaded.
void MigrateCacheFiles();
void LoadHostCache();
void LoadDhcpVendorCache();
void LoadDeviceCache();
void LoadIconOverrides();
void LoadDeviceNames();
void LoadEmailAlertConfig();
// 1 when the 4K flag file exists, else 0.
int32_t ReadDisplay4kFlag();

}  // namespace tarvolis
