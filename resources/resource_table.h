// The generated table of embedded resources (written by cmake/Resources.cmake); only
// resources.cpp reads it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvolis::resource_detail {

struct ResourceEntry {
  const char* name;  // as added, with "/" as the separator
  const uint8_t* begin;
  const uint8_t* end;  // one past the last byte; a zero byte follows
};

extern const ResourceEntry kResourceTable[];
extern const size_t kResourceCount;

}  // namespace tarvolis::resource_detail
