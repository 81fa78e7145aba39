#include "model/cache_folder.h"

#include "model/shared_state.h"
#include "platform/files.h"

namespace tarvolis {

namespace {

// Older installations kept these beside the program; the order is the order of the moves.
constexpr const char* kMigratedFiles[] = {
    "host_cache.dat",   "dhcp_vendor_cache.dat",     "device_cache.dat",
    "display4k.flag",   "network_service_state.dat", "network_service_sync.dat",
};

}  // namespace

void MigrateCacheFile(const std::string& name) {
  const AppPaths& paths = Paths();
  const std::string source = paths.AppDir + "/" + name;
  const std::string target = paths.CacheDir + "/" + name;
  if (FileType(source) == kFileRegular && FileType(target) != kFileRegular) RenameFile(source, target);
}

void MigrateCacheFiles() {
  const std::string& dir = Paths().CacheDir;
  if (FileType(dir) == kFileNone) CreateFolder(dir);
  if (FileType(dir) != kFileFolder) return;
  for (const char* name : kMigratedFiles) MigrateCacheFile(name);
}

}  // namespace tarvolis
