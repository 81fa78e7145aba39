#include "identify/code_icons.h"

namespace tarvolis {

CodeIconCounts FillCodeIcons(const CodeIconSink& sink) {
  CodeIconCounts counts;
  for (int slot = 0; slot < kTypeIconSlots; ++slot) {
    const char* resource = TypeIconResource(slot);
    if (resource != nullptr && sink(IconTable::kType, slot, resource)) ++counts.type_icons;
  }
  for (int slot = 0; slot < kOsIconSlots; ++slot) {
    const char* resource = OsIconResource(slot);
    if (resource != nullptr && sink(IconTable::kOs, slot, resource)) ++counts.os_icons;
  }
  return counts;
}

// Placeholder: the images are stored once the platform's image loading is available.
CodeIconCounts LoadCodeIcons() {
  return FillCodeIcons([](IconTable, int, const char*) { return false; });
}

}  // namespace tarvolis
