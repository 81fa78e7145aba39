#include "tests/support/lab_guard.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace tarvolis::test {

namespace {

bool SameFile(const char* a, const char* b) {
  struct stat sa{}, sb{};
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool InIsolatedNamespace() {
  struct stat self{}, init{};
  if (stat("/proc/self/ns/net", &self) != 0) return false;
  // Without access to PID 1's namespace we cannot prove isolation: refuse.
  if (stat("/proc/1/ns/net", &init) != 0) return false;
  return self.st_ino != init.st_ino || self.st_dev != init.st_dev;
}

bool InLabScannerNamespace() {
  if (!InIsolatedNamespace()) return false;
  // tools/lab can make several labs side by side (LAB=name); `tools/lab run` names the scanner.
  const char* ns = std::getenv("TARVOLIS_LAB_SCANNER");
  const std::string name = (ns && *ns) ? ns : kLabScannerNamespace;
  if (name.find('/') != std::string::npos) return false;
  const std::string path = "/run/netns/" + name;
  return SameFile("/proc/self/ns/net", path.c_str());
}

}  // namespace tarvolis::test
