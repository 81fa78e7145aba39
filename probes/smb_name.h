// Computer names through SMB2 with an NTLM session setup, and vendor-based fallback names.
// Not built yet: no name is found.
#pragma once

#include <cstdint>

extern "C" {

// 1 with the computer name in out; 0 with "".
int SmbNtlmHostName(const char* ip, char* out, int32_t size);
// 1 with a name made from the vendor; 0 with "".
int VendorMacName(const char* vendor, const char* mac, char* out, int32_t size);

}  // extern "C"
