// Operating-system guess from open ports, TTL and host-name keywords.
// Not built yet: every guess is the empty label (no operating system).
#pragma once

#include <cstdint>

extern "C" {

// 1 always; out = one operating-system label (at most size-1 characters). name may be null.
int GuessOs(const char* ip, const char* name, char* out, int32_t size);
// 1 always: GuessOs with the name known for the address, resolving it first when needed.
int GuessOsForIp(const char* ip, char* out, int32_t size);

}  // extern "C"
