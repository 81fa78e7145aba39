// The code icons: TypeIcons (100 slots, index = DeviceTypeCode) and OsIcons (30 slots,
// index = OsCode), filled once at start-up from the embedded icon images, before any other
// thread reads them. Slots without an image stay empty; drawing an empty slot, or a code
// outside the table (also one read back from a file), draws nothing.
#pragma once

#include <array>
#include <functional>

#include "identify/device_types.h"
#include "identify/os_codes.h"
#include "platform/draw.h"

namespace tarvolis {

extern std::array<Image, kTypeIconSlots> TypeIcons;
extern std::array<Image, kOsIconSlots> OsIcons;

// The loaded image of a code; the empty image for a slot without one or a code outside 0..99
// (0..29).
Image TypeIcon(int code);
Image OsIcon(int code);

enum class IconTable { kType, kOs };

// How many slots of each table received an image.
struct CodeIconCounts {
  int type_icons = 0;
  int os_icons = 0;
};

// Stores the image of one embedded resource into a slot; true when it was found and decoded.
using CodeIconSink = std::function<bool(IconTable table, int slot, const char* resource)>;

// Offers every slot that has an image to the sink, device types first, and counts the stored ones.
CodeIconCounts FillCodeIcons(const CodeIconSink& sink);

// Fills TypeIcons and OsIcons from the embedded resources (start-up, main thread).
CodeIconCounts LoadCodeIcons();

}  // namespace tarvolis
