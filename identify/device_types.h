// Device-type codes (DeviceTypeCode): the one small integer that says what kind of thing a device
// is. It only chooses the card's icon: code k draws TypeIcons[k]. Codes 0 to 14 and 20 to 92 have
// an image; 15 to 19 and 93 to 99 stay empty, and a code outside 0..99 draws nothing.
#pragma once

namespace tarvolis {

// A code with its embedded image and what it means.
struct DeviceTypeRow {
  int code;
  const char* icon;     // embedded resource name
  const char* meaning;  // what the image shows
};

// Number of TypeIcons slots.
inline constexpr int kTypeIconSlots = 100;
// Number of codes with an image.
inline constexpr int kDeviceTypeCount = 88;

// The codes in ascending order.
extern const DeviceTypeRow kDeviceTypes[kDeviceTypeCount];

// Embedded image resource of a code; nullptr for a code without image (15-19, 93 and above,
// negative).
const char* TypeIconResource(int code);
// Whether a code has an image.
inline bool IsDeviceTypeCode(int code) { return TypeIconResource(code) != nullptr; }

}  // namespace tarvolis
