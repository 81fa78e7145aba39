// Placeholder: the stores are not built yet; every load finds nothing.
#include "core/stores.h"

namespace tarvolis {

void MigrateCacheFiles() {}
void LoadHostCache() {}
void LoadDhcpVendorCache() {}
void LoadDeviceCache() {}
void LoadIconOverrides() {}
void LoadDeviceNames() {}
void LoadEmailAlertConfig() {}
int32_t ReadDisplay4kFlag() { return 0; }

}  // namespace tarvolis
