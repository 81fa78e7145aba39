#include "identify/device_types.h"

#include <array>

namespace tarvolis {


namespace {

// Row index of each TypeIcons slot, -1 for slots without an image.
constexpr std::array<int, kTypeIconSlots> MakeSlotIndex() {
  std::array<int, kTypeIconSlots> index{};
  index.fill(-1);
  for (int i = 0; i < kDeviceTypeCount; ++i) index[kDeviceTypes[i].code] = i;
  return index;
}

constexpr std::array<int, kTypeIconSlots> kSlotIndex = MakeSlotIndex();

// Every row filled (a short initializer would leave empty rows), codes ascending, 15-19 empty.
constexpr bool WellFormedTable() {
  for (const DeviceTypeRow& row : kDeviceTypes) {
    if (row.icon == nullptr || row.meaning == nullptr) return false;
  }
  for (int i = 1; i < kDeviceTypeCount; ++i) {
    if (kDeviceTypes[i].code <= kDeviceTypes[i - 1].code) return false;
  }
  for (int c = 15; c <= 19; ++c) {
    if (kSlotIndex[c] >= 0) return false;
  }
  return kDeviceTypes[0].code == 0 && kDeviceTypes[kDeviceTypeCount - 1].code == 92;
}
static_assert(WellFormedTable());

}  // namespace

const char* TypeIconResource(int code) {
  if (code < 0 || code >= kTypeIconSlots) return nullptr;
  const int row = kSlotIndex[code];
  return row < 0 ? nullptr : kDeviceTypes[row].icon;
}

}  // namespace tarvolis
