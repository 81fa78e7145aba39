#include "core/cache_folder.h"

namespace tarvolis {

void MigrateCacheFiles() {}

}  // namespace tarvolis
