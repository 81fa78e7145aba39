#include "identify/code_icons.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/png_codec.h"
#include "resources/resources.h"

namespace tarvolis {
namespace {

// Every code of both tables finds its embedded image, and it decodes at the size the screen
// draws: 47 x 66 for device types, 20 x 20 for operating systems. The blank slot image and the
// ARP mark are interface images shared with the screen, so only their presence is checked.
TEST(CodeIcons, EveryCodeHasAnEmbeddedImageOfItsSize) {
  std::set<int> type_slots, os_slots;
  const CodeIconCounts counts = FillCodeIcons([&](IconTable table, int slot, const char* name) {
    const Pixmap image = DecodePng(FindResource(name));
    if (image.empty()) {
      ADD_FAILURE() << name << " is missing or not a PNG";
      return false;
    }
    const bool shared = std::string(name) == "res\\vuoto.png" || std::string(name) == "res\\arp.png";
    if (!shared && table == IconTable::kType) {
      EXPECT_EQ(image.width, 47) << name;
      EXPECT_EQ(image.height, 66) << name;
    } else if (!shared) {
      EXPECT_EQ(image.width, 20) << name;
      EXPECT_EQ(image.height, 20) << name;
    }
    (table == IconTable::kType ? type_slots : os_slots).insert(slot);
    return true;
  });
  EXPECT_EQ(counts.type_icons, kDeviceTypeCount);
  EXPECT_EQ(counts.os_icons, kOsCodeCount);
  for (const DeviceTypeRow& row : kDeviceTypes) EXPECT_TRUE(type_slots.count(row.code)) << row.code;
  for (int empty : {15, 16, 17, 18, 19, 93, 99}) EXPECT_FALSE(type_slots.count(empty)) << empty;
  for (int code = 0; code < kOsCodeCount; ++code) EXPECT_TRUE(os_slots.count(code)) << code;
  EXPECT_EQ(os_slots.size(), static_cast<size_t>(kOsCodeCount));
}

TEST(CodeIcons, LoadFillsTheSlotsOfTheTablesOnly) {
  const CodeIconCounts counts = LoadCodeIcons();
  EXPECT_EQ(counts.type_icons, kDeviceTypeCount);
  EXPECT_EQ(counts.os_icons, kOsCodeCount);
  int loaded = 0;
  for (const Image& image : TypeIcons) loaded += image ? 1 : 0;
  EXPECT_EQ(loaded, kDeviceTypeCount);
  EXPECT_TRUE(TypeIcon(85));
  EXPECT_EQ(ImageWidth(TypeIcon(85)), 47);
  EXPECT_EQ(ImageHeight(OsIcon(14)), 20);
  EXPECT_TRUE(OsIcon(10));  // shares the macOS image
  // Codes without an image, or outside the table (a hand-written cache line), draw nothing.
  for (int code : {17, 93, 99, 100, -1, 1000}) EXPECT_FALSE(TypeIcon(code)) << code;
  for (int code : {26, 29, 30, -5}) EXPECT_FALSE(OsIcon(code)) << code;
}

TEST(DeviceTypes, ResourcesOfTheCodes) {
  EXPECT_STREQ(TypeIconResource(0), "res\\null.png");
  EXPECT_STREQ(TypeIconResource(1), "res\\vuoto.png");
  EXPECT_STREQ(TypeIconResource(85), "res\\sonmini.png");
  EXPECT_STREQ(TypeIconResource(92), "res\\desknuc.png");
  for (int code : {-1, 15, 17, 19, 93, 99, 100}) EXPECT_EQ(TypeIconResource(code), nullptr) << code;
  std::set<std::string> names;
  for (const DeviceTypeRow& row : kDeviceTypes) names.insert(row.icon);
  EXPECT_EQ(names.size(), static_cast<size_t>(kDeviceTypeCount));  // one image per code
}

}  // namespace
}  // namespace tarvolis
