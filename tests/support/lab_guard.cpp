#include "tests/support/lab_guard.h"

#include <net/if.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace tarvolis::test {

namespace {

bool SameFile(const char* a, const char* b) {
  struct stat sa{}, sb{};
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// 1 when PID 1's namespace is readable and differs from ours, 0 when it is ours, -1 when it
// cannot be read (as in sandboxes where PID 1 belongs to another user).
int DiffersFromPid1() {
  struct stat self{}, init{};
  if (stat("/proc/self/ns/net", &self) != 0) return 0;
  if (stat("/proc/1/ns/net", &init) != 0) return -1;
  return (self.st_ino != init.st_ino || self.st_dev != init.st_dev) ? 1 : 0;
}

}  // namespace

bool InLoopbackOnlyNamespace() {
  struct if_nameindex* list = if_nameindex();
  if (!list) return false;
  bool only_lo = true;
  for (struct if_nameindex* i = list; i->if_index != 0 || i->if_name != nullptr; ++i) {
    if (!i->if_name) break;
    if (std::strcmp(i->if_name, "lo") != 0) only_lo = false;
  }
  if_freenameindex(list);
  return only_lo;
}

bool InLabScannerNamespace() {
  if (DiffersFromPid1() == 0) return false;
  // tools/lab can make several labs side by side (LAB=name); `tools/lab run` names the scanner.
  const char* ns = std::getenv("TARVOLIS_LAB_SCANNER");
  const std::string name = (ns && *ns) ? ns : kLabScannerNamespace;
  if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') return false;
  const std::string path = "/run/netns/" + name;
  return SameFile("/proc/self/ns/net", path.c_str());
}

bool InIsolatedNamespace() {
  const int differs = DiffersFromPid1();
  if (differs == 0) return false;
  if (differs == 1) return true;
  // PID 1 unreadable: accept only what we can prove, a loopback-only namespace or the lab's.
  return InLoopbackOnlyNamespace() || InLabScannerNamespace();
}

}  // namespace tarvolis::test
