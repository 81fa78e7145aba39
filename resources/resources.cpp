// Lookup of the embedded resources in the generated table.
#include "resources/resources.h"

#include "resources/resource_table.h"

namespace tarvolis {
namespace {

char Fold(char c) {
  if (c == '\\') return '/';
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const uint8_t> FindResource(std::string_view name) {
  using namespace resource_detail;
  // A few hundred entries at most, looked up at start-up: a linear scan is enough.
  for (size_t i = 0; i < kResourceCount; ++i) {
    const ResourceEntry& e = kResourceTable[i];
    if (SameName(name, e.name)) return {e.begin, static_cast<size_t>(e.end - e.begin)};
  }
  return {};
}

std::vector<std::string_view> ResourceNames() {
  using namespace resource_detail;
  std::vector<std::string_view> names;
  names.reserve(kResourceCount);
  for (size_t i = 0; i < kResourceCount; ++i) names.emplace_back(kResourceTable[i].name);
  return names;
}

}  // namespace tarvolis
