#include "probes/smb_name.h"

extern "C" {

int SmbNtlmHostName(const char*, char* out, int32_t size) {
  if (out && size > 0) out[0] = '\0';
  return 0;
}

int VendorMacName(const char*, const char*, char* out, int32_t size) {
  if (out && size > 0) out[0] = '\0';
  return 0;
}

}  // extern "C"
