#include "probes/os_guess.h"

extern "C" {

int GuessOs(const char*, const char*, char* out, int32_t size) {
  if (out && size > 0) out[0] = '\0';
  return 1;
}

int GuessOsForIp(const char* ip, char* out, int32_t size) { return GuessOs(ip, nullptr, out, size); }

}  // extern "C"
