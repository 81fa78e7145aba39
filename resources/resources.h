// Resources embedded in the executable at build time, found by name.
//
// Provides: the bytes of an embedded file by its name ("mono.dll", "res\angolino.png",
// "piccolo.wav", ...). Names match with "\" and "/" taken as the same character and ASCII
// letters in either case. The bytes live for the whole process and are followed by one zero
// byte that is not counted. Other folders add resources with tarvolis_add_resources
// (cmake/Resources.cmake). Leaves out: files on disk, compression, changing a resource.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarvolis {

// The bytes of the named resource; an empty span when there is none.
std::span<const uint8_t> FindResource(std::string_view name);
// The names of every embedded resource, as they were added.
std::vector<std::string_view> ResourceNames();

}  // namespace tarvolis
