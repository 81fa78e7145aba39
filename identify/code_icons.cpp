#include "identify/code_icons.h"

#include "resources/resources.h"

namespace tarvolis {

std::array<Image, kTypeIconSlots> TypeIcons{};
std::array<Image, kOsIconSlots> OsIcons{};

Image TypeIcon(int code) {
  return code >= 0 && code < kTypeIconSlots ? TypeIcons[static_cast<size_t>(code)] : Image{};
}

Image OsIcon(int code) {
  return code >= 0 && code < kOsIconSlots ? OsIcons[static_cast<size_t>(code)] : Image{};
}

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

CodeIconCounts LoadCodeIcons() {
  return FillCodeIcons([](IconTable table, int slot, const char* resource) {
    const Image image = LoadImagePng(FindResource(resource));
    if (!image) return false;
    (table == IconTable::kType ? TypeIcons[static_cast<size_t>(slot)]
                               : OsIcons[static_cast<size_t>(slot)]) = image;
    return true;
  });
}

}  // namespace tarvolis
