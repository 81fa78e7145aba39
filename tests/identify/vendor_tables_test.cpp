// Vendor sets, PC labels and the model-name tables.
#include "identify/vendor_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvolis {
namespace {

std::string U8(TextView t) { return TextToUtf8(t); }

TEST(VendorSets, SubstringsWithTheIntelException) {
  EXPECT_TRUE(IsLaptopOdmVendor(u"Intel Corporate"));
  EXPECT_FALSE(IsLaptopOdmVendor(u"Intellinet Network Solutions"));
  EXPECT_FALSE(IsLaptopOdmVendor(u"IntelPro Inc."));
  EXPECT_TRUE(IsLaptopOdmVendor(u"  chongqing fugui electronics  ")) << "trimmed, any case";
  EXPECT_TRUE(IsPcBoardVendor(u"10Gtek Transceivers"));
  EXPECT_FALSE(IsDesktopBoardVendor(u"10Gtek Transceivers"));
  EXPECT_TRUE(IsDesktopBoardVendor(u"GIGA-BYTE TECHNOLOGY CO.,LTD."));
  EXPECT_TRUE(IsLaptopWifiVendor(u"Hon Hai Precision"));
  EXPECT_FALSE(IsLaptopWifiVendor(u""));
  EXPECT_EQ(U8(NormalizeBshVendor(u" BSH Hausgeräte GmbH")), "BSH HAUSGER");
  EXPECT_EQ(U8(NormalizeBshVendor(u"BSH Electrical Appliances (Jiangsu) Co., Ltd.")), "BSH HAUSGER");
  EXPECT_EQ(U8(NormalizeBshVendor(u" Bosch ")), " Bosch ") << "other vendors stay untrimmed";
}

TEST(PcLabels, IconAndLabelByFirstMatch) {
  const struct {
    const char16_t* vendor;
    bool laptop, desktop;
    int32_t icon;
    const char16_t* label;
  } cases[] = {
      {u"ASRock Incorporation", true, false, 36, u"PC fisso con scheda madre ASRock"},
      {u"ASRock Incorporation", false, true, 36, u"PC fisso con scheda madre ASRock"},
      {u"Micro-Star INTL", false, false, 36, u"PC con scheda madre MSI"},
      {u"AzureWave Technology", false, false, 38, u"Computer portatile (vecchio modello)"},
      {u"AzureWave Technology", false, true, 36, u"PC fisso Windows"},
      {u"Unlisted Maker", true, false, 57, u"PC portatile o PC 'NUC'"},
      {u"Unlisted Maker", false, false, 4, u"Desktop/Laptop PC"},
      {u"ASUSTek COMPUTER INC.", false, false, 4, u"Desktop/Laptop PC con scheda madre ASUS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.vendor) + (c.laptop ? " laptop" : "") + (c.desktop ? " desktop" : ""));
    EXPECT_EQ(PcIconForVendor(c.vendor, c.laptop, c.desktop), c.icon);
    EXPECT_EQ(U8(PcLabelForVendor(c.vendor, c.laptop, c.desktop)), U8(c.label));
  }
  EXPECT_EQ(U8(MotherboardPcLabel(u"Gigabyte")), "PC fisso con scheda madre GIGABYTE");
  EXPECT_EQ(U8(MotherboardPcLabel(u"10Gtek")), "");
  EXPECT_EQ(U8(DesktopLabelForVendor(u"Biostar")), "PC fisso/Desktop");
  EXPECT_EQ(U8(DesktopLabelForVendor(u"10Gtek")), "Desktop/Laptop PC");
}

TEST(XiaomiModelName, CodesIgnoreCaseAndSeparators) {
  const struct {
    const char16_t* text;
    const char16_t* name;
  } cases[] = {
      {u"m2006c3lg", u"Xiaomi Redmi 9A"},
      {u"M2006-C3L G", u"Xiaomi Redmi 9A"},
      {u"android_M2006C3LI_casa", u"Xiaomi Redmi 9A"},  // second code of its row
      {u"Redmi-9A", u""},
      {u"22101316UG", u"Xiaomi Redmi Note 12 Pro+ 5G"},  // not the shorter 22101316G
      {u"21091116AG", u"POCO M4 Pro 5G"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(XiaomiModelName(c.text)), U8(c.name)) << U8(c.text);
}

TEST(RedmiModelLabel, LinesSuffixesAndVariants) {
  const struct {
    const char16_t* text;
    const char16_t* label;
  } cases[] = {
      {u"Redmi-Note-8-Pro", u"Note 8 Pro (2019)"},
      {u"Redmi 9A", u"9A (2020)"},
      {u"redmi_note_12_pro_plus_5g", u"Note 12 Plus Pro 5G (2022)"},
      {u"Redmi 4X", u"4X (2016)"},
      {u"Redmi Note 10", u"Note 10 (2021)"},
      {u"Redmi 10 5G", u"10 5G (2021)"},
      {u"Redmi Note", u""},
      {u"Redmi", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(RedmiModelLabel(c.text)), U8(c.label)) << U8(c.text);
}

TEST(GoogleModelName, Words) {
  EXPECT_EQ(U8(GoogleModelName(u"Google-Home-Mini")), "") << "hyphens do not match HOME MINI";
  EXPECT_EQ(U8(GoogleModelName(u"Google Home Mini")), "Google Home Mini");
  EXPECT_EQ(U8(GoogleModelName(u" chrome os 120 ")), "ChromeBook");
  EXPECT_EQ(U8(GoogleModelName(u"Google Nest Hub")), "Google Nest HUB");
  EXPECT_EQ(U8(GoogleModelName(u"   ")), "");
}

TEST(AppleModels, IdentifierExtractionAndExactNames) {
  EXPECT_EQ(U8(ExtractAppleModelId(u"model=MacBookPro16,1 osxvers=21")), "MacBookPro16,1");
  EXPECT_EQ(U8(ExtractAppleModelId(u"model=macbookpro16,1")), "macbookpro16,1");
  EXPECT_EQ(U8(ExtractAppleModelId(u"Apple MacBook Pro")), "MacBook");
  EXPECT_EQ(U8(ExtractAppleModelId(u"  Mac14,3  ")), "Mac14,3");
  EXPECT_EQ(U8(ExtractAppleModelId(u"  Linux box  ")), "Linux box");
  // MACBOOKAIR is tried before MAC: the identifier starts at the family word.
  EXPECT_EQ(U8(ExtractAppleModelId(u"xMacBookAir10,1;")), "MacBookAir10,1");

  EXPECT_EQ(U8(AppleModelName(u"Mac14,3")), "Mac mini M2 (2023)");
  EXPECT_EQ(U8(AppleModelName(u"mac14,3")), "") << "identifiers compare case-sensitively";
  EXPECT_EQ(U8(AppleModelName(u"Apple MacBook Pro")), "");
  EXPECT_EQ(U8(AppleModelName(u"model=MacBookPro16,4")), "MacBook Pro 16-inch (2019)");
  EXPECT_EQ(U8(AppleModelName(u"Mac14,1")), "") << "not every number is a model";
  EXPECT_EQ(U8(AppleModelName(u"iMac21,2")), "iMac 24-inch M1 (2021)");
  EXPECT_EQ(U8(AppleModelName(u"MacPro7,1")), "Mac Pro / Mac Pro Rack (2019)");
}

}  // namespace
}  // namespace tarvolis
