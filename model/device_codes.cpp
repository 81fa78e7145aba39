#include "model/device_codes.h"

namespace tarvolis {

namespace {

bool IsDistro(int code) { return code >= kOsDebian && code <= kOsFedora; }
bool IsLinuxFamily(int code) { return code == kOsLinuxEmbedded || code == kOsLinuxNas; }

}  // namespace

int MergeOsCode(int stored, int fresh) {
  if (fresh <= 0) return stored;
  if (stored <= 0) return fresh;
  if (fresh == stored) return stored;
  if (IsDistro(stored)) return IsDistro(fresh) ? fresh : stored;
  if (IsDistro(fresh)) return fresh;
  if (fresh == kOsAndroidOrIos) return stored;
  if (IsLinuxFamily(stored)) return stored;
  if (stored == kOsLinux) return IsLinuxFamily(fresh) ? fresh : kOsLinux;
  if (stored == kOsAndroidOrIos) return fresh;
  return stored;
}

int PreferDistroOs(int assigned, int scan) {
  const int base = assigned != 0 ? assigned : (scan > 0 ? scan : 0);
  if (base == kOsLinux && scan >= kOsLinuxEmbedded && scan <= kOsFedora) return scan;
  if (IsLinuxFamily(base) && IsDistro(scan)) return scan;
  return base;
}

}  // namespace tarvolis
