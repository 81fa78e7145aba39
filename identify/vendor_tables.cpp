#include "identify/vendor_tables.h"

#include <array>
#include <iterator>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "base/text_keys.h"
#include "identify/device_types.h"
#include "identify/vendor_words.h"

namespace tarvolis {

namespace {

using Words = std::span<const char16_t* const>;

bool ContainsAny(TextView upper, Words words) {
  for (const char16_t* w : words)
    if (Contains(upper, w)) return true;
  return false;
}

// ---- Vendor word sets ---------------------------------------------------------------------------

// The named Intel test belongs to the laptop set too.
constexpr const char16_t* kLaptopOdmWords[] = {
    u"COMPAL", u"QUANTA", u"JIANGSU", u"HEFEI", u"CHICONY", u"CHONGQING FUGUI"};
static_assert(std::size(kLaptopOdmWords) == 6);
constexpr const char16_t* kPcBoardWords[] = {
    u"GIGA-BYTE", u"GIGABYTE", u"ASROCK", u"MICRO-STAR", u"ELITEGROUP", u"BIOSTAR", u"10GTEK"};
static_assert(std::size(kPcBoardWords) == 7);
constexpr const char16_t* kDesktopBoardWords[] = {
    u"ASROCK", u"GIGA-BYTE", u"GIGABYTE", u"BIOSTAR", u"ELITEGROUP"};
static_assert(std::size(kDesktopBoardWords) == 5);
constexpr const char16_t* kLaptopWifiWords[] = {
    u"CHONGQING FUGUI", u"HON HAI", u"AZUREWAVE", u"LITEON", u"COMPAL", u"QUANTA", u"CHICONY"};
static_assert(std::size(kLaptopWifiWords) == 7);

struct BoardLabel {
  std::array<const char16_t*, 2> words;  // either one; unused place null
  const char16_t* phrase;
};

// First match decides.
constexpr BoardLabel kBoardLabels[] = {
    {{u"GIGA-BYTE", u"GIGABYTE"}, u"PC fisso con scheda madre GIGABYTE"},
    {{u"ASROCK"}, u"PC fisso con scheda madre ASRock"},
    {{u"MICRO-STAR"}, u"PC con scheda madre MSI"},
    {{u"ELITEGROUP"}, u"PC fisso con scheda madre ECS"},
    {{u"BIOSTAR"}, u"PC fisso con scheda madre BIOSTAR"},
};
static_assert(std::size(kBoardLabels) == 5);

// ---- Xiaomi factory codes -----------------------------------------------------------------------

struct XiaomiRow {
  std::array<const char16_t*, 3> codes;  // unused places null
  const char16_t* name;
};

// The first row with a code contained in the key decides.
constexpr XiaomiRow kXiaomiModels[] = {
    {{u"M1903C3EG", u"M1903C3EH", u"M1903C3EI"}, u"Xiaomi Redmi 7A"},
    {{u"M1908C3IG", u"M1908C3IH", u"M1908C3II"}, u"Xiaomi Redmi 8"},
    {{u"M1908C3KG", u"M1908C3KH", u"M1908C3KI"}, u"Xiaomi Redmi 8A"},
    {{u"M1908C3JG", u"M1908C3JH", u"M1908C3JI"}, u"Xiaomi Redmi Note 8"},
    {{u"M1908C3XG"}, u"Xiaomi Redmi Note 8T"},
    {{u"M1906G7G", u"M1906G7I"}, u"Xiaomi Redmi Note 8 Pro"},
    {{u"M2004J19AG", u"M2004J19G"}, u"Xiaomi Redmi 9"},
    {{u"M2006C3LG", u"M2006C3LI"}, u"Xiaomi Redmi 9A"},
    {{u"M2006C3MG", u"M2006C3MI"}, u"Xiaomi Redmi 9C"},
    {{u"M2003J15SG"}, u"Xiaomi Redmi Note 9"},
    {{u"M2003J6A1G"}, u"Xiaomi Redmi Note 9S"},
    {{u"M2003J6B2G"}, u"Xiaomi Redmi Note 9 Pro"},
    {{u"M2101K7AG"}, u"Xiaomi Redmi Note 10"},
    {{u"M2101K6G"}, u"Xiaomi Redmi Note 10 Pro"},
    {{u"2201117TG"}, u"Xiaomi Redmi Note 11"},
    {{u"2201116TG"}, u"Xiaomi Redmi Note 11 Pro"},
    {{u"21091116G"}, u"Xiaomi Redmi Note 11 Pro 5G"},
    {{u"23021RAAEG"}, u"Xiaomi Redmi Note 12"},
    {{u"22101316G"}, u"Xiaomi Redmi Note 12 Pro 5G"},
    {{u"22101316UG"}, u"Xiaomi Redmi Note 12 Pro+ 5G"},
    {{u"M1902F1G"}, u"Xiaomi Mi 9"},
    {{u"M1903F10G"}, u"Xiaomi Mi 9T"},
    {{u"M1903F11G"}, u"Xiaomi Mi 9T Pro"},
    {{u"M2001J2G"}, u"Xiaomi Mi 10"},
    {{u"M2001J1G"}, u"Xiaomi Mi 10 Pro"},
    {{u"M2007J3SY"}, u"Xiaomi Mi 10T"},
    {{u"M2007J3SG"}, u"Xiaomi Mi 10T Pro"},
    {{u"M2011K2G"}, u"Xiaomi Mi 11"},
    {{u"M2101K9AG"}, u"Xiaomi Mi 11 Lite"},
    {{u"M2102K1G"}, u"Xiaomi Mi 11 Ultra"},
    {{u"2201123G"}, u"Xiaomi 12"},
    {{u"2201122G"}, u"Xiaomi 12 Pro"},
    {{u"2203129G"}, u"Xiaomi 12 Lite"},
    {{u"2211133G"}, u"Xiaomi 13"},
    {{u"2210132G"}, u"Xiaomi 13 Pro"},
    {{u"2210129SG"}, u"Xiaomi 13 Lite"},
    {{u"23127PN0CG"}, u"Xiaomi 14"},
    {{u"24030PN60G"}, u"Xiaomi 14 Ultra"},
    {{u"M2010J19CG"}, u"POCO M3"},
    {{u"21091116AG"}, u"POCO M4 Pro 5G"},
    {{u"M2007J20CG"}, u"POCO X3 NFC"},
    {{u"M2102J20SG"}, u"POCO X3 Pro"},
    {{u"M2012K11AG"}, u"POCO F3"},
    {{u"22021211RG"}, u"POCO F4"},
    {{u"23049PCD8G"}, u"POCO F5"},
    {{u"22111317PG"}, u"POCO X5 5G"},
    {{u"22101320G"}, u"POCO X5 Pro 5G"},
};
static_assert(std::size(kXiaomiModels) == 47);

constexpr std::size_t CountCodes() {
  std::size_t n = 0;
  for (const XiaomiRow& row : kXiaomiModels)
    for (const char16_t* code : row.codes) n += code != nullptr;
  return n;
}
static_assert(CountCodes() == 59);

// ---- Redmi generations --------------------------------------------------------------------------

struct RedmiRow {
  const char16_t* key;
  const char16_t* label;
  const char16_t* year;
};

// In both lines a later contained row overrides an earlier one.
constexpr RedmiRow kRedmiNoteLine[] = {
    {u"REDMINOTE14", u"Note 14", u"2024"},
    {u"REDMINOTE13", u"Note 13", u"2023"},
    {u"REDMINOTE12", u"Note 12", u"2022"},
    {u"REDMINOTE11", u"Note 11", u"2021"},
    {u"REDMINOTE10", u"Note 10", u"2021"},
    {u"REDMINOTE9", u"Note 9", u"2020"},
    {u"REDMINOTE8", u"Note 8", u"2019"},
    {u"REDMINOTE7", u"Note 7", u"2019"},
    {u"REDMINOTE6", u"Note 6", u"2018"},
    {u"REDMINOTE5", u"Note 5", u"2018"},
};
static_assert(std::size(kRedmiNoteLine) == 10);

constexpr RedmiRow kRedmiNumberedLine[] = {
    {u"REDMI15", u"15", u"2025"},
    {u"REDMI13", u"13", u"2024"},
    {u"REDMI12", u"12", u"2023"},
    {u"REDMI10", u"10", u"2021"},
    {u"REDMI9", u"9", u"2020"},
    {u"REDMI8", u"8", u"2019"},
    {u"REDMI7", u"7", u"2019"},
    {u"REDMI6", u"6", u"2018"},
    {u"REDMI5", u"5", u"2017"},
    {u"REDMI4", u"4", u"2016"},
};
static_assert(std::size(kRedmiNumberedLine) == 10);

struct KeyText {
  const char16_t* key;
  const char16_t* text;
};

// Appended in this order, each when contained.
constexpr KeyText kRedmiSuffixes[] = {
    {u"PLUS", u" Plus"}, {u"PRO", u" Pro"}, {u"PRIME", u" Prime"}, {u"5G", u" 5G"}, {u"4G", u" 4G"},
};
static_assert(std::size(kRedmiSuffixes) == 5);

// Replace the whole label; a later contained row overrides an earlier one.
constexpr KeyText kRedmiVariants[] = {
    {u"REDMI9A", u"9A"}, {u"REDMI9C", u"9C"}, {u"REDMI8A", u"8A"}, {u"REDMI7A", u"7A"},
    {u"REDMI6A", u"6A"}, {u"REDMI5A", u"5A"}, {u"REDMI4A", u"4A"}, {u"REDMI4X", u"4X"},
};
static_assert(std::size(kRedmiVariants) == 8);

// ---- Apple model identifiers --------------------------------------------------------------------

constexpr const char16_t* kAppleFamilies[] = {
    u"MACBOOKPRO", u"MACBOOKAIR", u"MACBOOK", u"MACMINI", u"IMAC", u"MAC"};
static_assert(std::size(kAppleFamilies) == 6);

struct AppleRow {
  const char16_t* id;
  const char16_t* name;
};

constexpr AppleRow kAppleModels[] = {
    // Mac
    {u"Mac13,1", u"Mac Studio M1 Max (2022)"},
    {u"Mac13,2", u"Mac Studio M1 Ultra (2022)"},
    {u"Mac14,2", u"MacBook Air 13-inch M2 (2022)"},
    {u"Mac14,3", u"Mac mini M2 (2023)"},
    {u"Mac14,5", u"MacBook Pro 14-inch (2023)"},
    {u"Mac14,6", u"MacBook Pro 16-inch (2023)"},
    {u"Mac14,7", u"MacBook Pro 13-inch M2 (2022)"},
    {u"Mac14,8", u"Mac Pro / Mac Pro Rack M2 Ultra (2023)"},
    {u"Mac14,9", u"MacBook Pro 14-inch (2023)"},
    {u"Mac14,10", u"MacBook Pro 16-inch (2023)"},
    {u"Mac14,12", u"Mac mini M2 Pro (2023)"},
    {u"Mac14,13", u"Mac Studio M2 Max (2023)"},
    {u"Mac14,14", u"Mac Studio M2 Ultra (2023)"},
    {u"Mac14,15", u"MacBook Air 15-inch M2 (2023)"},
    {u"Mac15,3", u"MacBook Pro 14-inch M3 (Nov 2023)"},
    {u"Mac15,4", u"iMac 24-inch M3 (2023, 2 porte)"},
    {u"Mac15,5", u"iMac 24-inch M3 (2023, 4 porte)"},
    {u"Mac15,6", u"MacBook Pro 14-inch M3 Pro (Nov 2023)"},
    {u"Mac15,7", u"MacBook Pro 16-inch M3 Pro (Nov 2023)"},
    {u"Mac15,8", u"MacBook Pro 14-inch M3 Max (Nov 2023)"},
    {u"Mac15,9", u"MacBook Pro 16-inch M3 Max (Nov 2023)"},
    {u"Mac15,10", u"MacBook Pro 14-inch M3 Max (Nov 2023)"},
    {u"Mac15,11", u"MacBook Pro 16-inch M3 Max (Nov 2023)"},
    {u"Mac15,12", u"MacBook Air 13-inch M3 (2024)"},
    {u"Mac15,13", u"MacBook Air 15-inch M3 (2024)"},
    {u"Mac15,14", u"Mac Studio M3 Ultra (2025)"},
    {u"Mac16,1", u"MacBook Pro 14-inch M4 (2024)"},
    {u"Mac16,2", u"iMac 24-inch M4 (2024, 2 porte)"},
    {u"Mac16,3", u"iMac 24-inch M4 (2024, 4 porte)"},
    {u"Mac16,5", u"MacBook Pro 16-inch M4 Max (2024)"},
    {u"Mac16,6", u"MacBook Pro 14-inch M4 Max (2024)"},
    {u"Mac16,7", u"MacBook Pro 16-inch M4 Pro (2024)"},
    {u"Mac16,8", u"MacBook Pro 14-inch M4 Pro (2024)"},
    {u"Mac16,9", u"Mac Studio M4 Max (2025)"},
    {u"Mac16,10", u"Mac mini M4 (2024)"},
    {u"Mac16,11", u"Mac mini M4 Pro (2024)"},
    {u"Mac16,12", u"MacBook Air 13-inch M4 (2025)"},
    {u"Mac16,13", u"MacBook Air 15-inch M4 (2025)"},
    {u"Mac17,2", u"MacBook Pro 14-inch M5 (2025)"},
    {u"Mac17,3", u"MacBook Air 13-inch M5 (2026)"},
    {u"Mac17,4", u"MacBook Air 15-inch M5 (2026)"},
    {u"Mac17,5", u"MacBook Neo A18 Pro (2026)"},
    {u"Mac17,6", u"MacBook Pro 14-inch M5 Pro (2026)"},
    {u"Mac17,7", u"MacBook Pro 16-inch M5 Pro (2026)"},
    {u"Mac17,8", u"MacBook Pro 14-inch M5 Max (2026)"},
    {u"Mac17,9", u"MacBook Pro 16-inch M5 Max (2026)"},
    // iMac
    {u"iMac9,1", u"iMac 20/24-inch (Early 2009)"},
    {u"iMac10,1", u"iMac 21.5/27-inch (Late 2009)"},
    {u"iMac11,2", u"iMac 21.5-inch (Mid 2010)"},
    {u"iMac11,3", u"iMac 27-inch (Mid 2010)"},
    {u"iMac12,1", u"iMac 21.5-inch (Mid 2011)"},
    {u"iMac12,2", u"iMac 27-inch (Mid 2011)"},
    {u"iMac13,1", u"iMac 21.5-inch (Late 2012)"},
    {u"iMac13,2", u"iMac 27-inch (Late 2012)"},
    {u"iMac14,1", u"iMac 21.5-inch (Late 2013)"},
    {u"iMac14,2", u"iMac 27-inch (Late 2013)"},
    {u"iMac14,4", u"iMac 21.5-inch (Mid 2014)"},
    {u"iMac15,1", u"iMac Retina 5K 27-inch (2014/2015)"},
    {u"iMac16,1", u"iMac 21.5-inch (Late 2015)"},
    {u"iMac16,2", u"iMac Retina 4K 21.5-inch (Late 2015)"},
    {u"iMac17,1", u"iMac Retina 5K 27-inch (Late 2015)"},
    {u"iMac18,1", u"iMac 21.5-inch (2017)"},
    {u"iMac18,2", u"iMac Retina 4K 21.5-inch (2017)"},
    {u"iMac18,3", u"iMac Retina 5K 27-inch (2017)"},
    {u"iMac19,1", u"iMac Retina 5K 27-inch (2019)"},
    {u"iMac19,2", u"iMac Retina 4K 21.5-inch (2019)"},
    {u"iMac20,1", u"iMac Retina 5K 27-inch (2020)"},
    {u"iMac20,2", u"iMac Retina 5K 27-inch (2020)"},
    {u"iMac21,1", u"iMac 24-inch M1 (2021)"},
    {u"iMac21,2", u"iMac 24-inch M1 (2021)"},
    {u"iMacPro1,1", u"iMac Pro (2017)"},
    // Mac mini
    {u"Macmini3,1", u"Mac mini (2009)"},
    {u"Macmini4,1", u"Mac mini (Mid 2010)"},
    {u"Macmini5,1", u"Mac mini (Mid 2011)"},
    {u"Macmini5,2", u"Mac mini (Mid 2011)"},
    {u"Macmini6,1", u"Mac mini (Late 2012)"},
    {u"Macmini6,2", u"Mac mini (Late 2012)"},
    {u"Macmini7,1", u"Mac mini (Late 2014)"},
    {u"Macmini8,1", u"Mac mini Intel (2018)"},
    {u"Macmini9,1", u"Mac mini M1 (2020)"},
    // MacBook
    {u"MacBook5,2", u"MacBook 13-inch (2009)"},
    {u"MacBook6,1", u"MacBook 13-inch (Late 2009)"},
    {u"MacBook7,1", u"MacBook 13-inch (Mid 2010)"},
    {u"MacBook8,1", u"MacBook Retina 12-inch (Early 2015)"},
    {u"MacBook9,1", u"MacBook Retina 12-inch (Early 2016)"},
    {u"MacBook10,1", u"MacBook Retina 12-inch (2017)"},
    // MacBook Air
    {u"MacBookAir2,1", u"MacBook Air 13-inch (2008/2009)"},
    {u"MacBookAir3,1", u"MacBook Air 11-inch (Late 2010)"},
    {u"MacBookAir3,2", u"MacBook Air 13-inch (Late 2010)"},
    {u"MacBookAir4,1", u"MacBook Air 11-inch (Mid 2011)"},
    {u"MacBookAir4,2", u"MacBook Air 13-inch (Mid 2011)"},
    {u"MacBookAir5,1", u"MacBook Air 11-inch (Mid 2012)"},
    {u"MacBookAir5,2", u"MacBook Air 13-inch (Mid 2012)"},
    {u"MacBookAir6,1", u"MacBook Air 11-inch (2013/2014)"},
    {u"MacBookAir6,2", u"MacBook Air 13-inch (2013/2014)"},
    {u"MacBookAir7,1", u"MacBook Air 11-inch (2015)"},
    {u"MacBookAir7,2", u"MacBook Air 13-inch (2015/2017)"},
    {u"MacBookAir8,1", u"MacBook Air Retina 13-inch (2018)"},
    {u"MacBookAir8,2", u"MacBook Air Retina 13-inch (2019)"},
    {u"MacBookAir9,1", u"MacBook Air Retina 13-inch (2020)"},
    {u"MacBookAir10,1", u"MacBook Air M1 (2020)"},
    // MacBook Pro
    {u"MacBookPro4,1", u"MacBook Pro 15/17-inch (Early 2008)"},
    {u"MacBookPro5,1", u"MacBook Pro 15-inch (Late 2008)"},
    {u"MacBookPro5,2", u"MacBook Pro 17-inch (2009)"},
    {u"MacBookPro5,3", u"MacBook Pro 15-inch (Mid 2009)"},
    {u"MacBookPro5,5", u"MacBook Pro 13-inch (Mid 2009)"},
    {u"MacBookPro6,1", u"MacBook Pro 17-inch (Mid 2010)"},
    {u"MacBookPro6,2", u"MacBook Pro 15-inch (Mid 2010)"},
    {u"MacBookPro7,1", u"MacBook Pro 13-inch (Mid 2010)"},
    {u"MacBookPro8,1", u"MacBook Pro 13-inch (2011)"},
    {u"MacBookPro8,2", u"MacBook Pro 15-inch (2011)"},
    {u"MacBookPro8,3", u"MacBook Pro 17-inch (2011)"},
    {u"MacBookPro9,1", u"MacBook Pro 15-inch (Mid 2012)"},
    {u"MacBookPro9,2", u"MacBook Pro 13-inch (Mid 2012)"},
    {u"MacBookPro10,1", u"MacBook Pro Retina 15-inch (2012/2013)"},
    {u"MacBookPro10,2", u"MacBook Pro Retina 13-inch (2012/2013)"},
    {u"MacBookPro11,1", u"MacBook Pro Retina 13-inch (2013/2014)"},
    {u"MacBookPro11,2", u"MacBook Pro Retina 15-inch (2013/2014)"},
    {u"MacBookPro11,3", u"MacBook Pro Retina 15-inch (2013/2014)"},
    {u"MacBookPro11,4", u"MacBook Pro Retina 15-inch (Mid 2015)"},
    {u"MacBookPro11,5", u"MacBook Pro Retina 15-inch (Mid 2015)"},
    {u"MacBookPro12,1", u"MacBook Pro Retina 13-inch (Early 2015)"},
    {u"MacBookPro13,1", u"MacBook Pro 13-inch (2016, 2 TB3)"},
    {u"MacBookPro13,2", u"MacBook Pro 13-inch (2016, 4 TB3)"},
    {u"MacBookPro13,3", u"MacBook Pro 15-inch (2016)"},
    {u"MacBookPro14,1", u"MacBook Pro 13-inch (2017, 2 TB3)"},
    {u"MacBookPro14,2", u"MacBook Pro 13-inch (2017, 4 TB3)"},
    {u"MacBookPro14,3", u"MacBook Pro 15-inch (2017)"},
    {u"MacBookPro15,1", u"MacBook Pro 15-inch (2018/2019)"},
    {u"MacBookPro15,2", u"MacBook Pro 13-inch (2018/2019, 4 TB3)"},
    {u"MacBookPro15,3", u"MacBook Pro 15-inch Radeon Vega (2018/2019)"},
    {u"MacBookPro15,4", u"MacBook Pro 13-inch (2019, 2 TB3)"},
    {u"MacBookPro16,1", u"MacBook Pro 16-inch (2019)"},
    {u"MacBookPro16,2", u"MacBook Pro 13-inch (2020, 4 TB3)"},
    {u"MacBookPro16,3", u"MacBook Pro 13-inch (2020, 2 TB3)"},
    {u"MacBookPro16,4", u"MacBook Pro 16-inch (2019)"},
    {u"MacBookPro17,1", u"MacBook Pro 13-inch M1 (2020)"},
    {u"MacBookPro18,1", u"MacBook Pro 16-inch M1 Pro/Max (2021)"},
    {u"MacBookPro18,2", u"MacBook Pro 16-inch M1 Pro/Max (2021)"},
    {u"MacBookPro18,3", u"MacBook Pro 14-inch M1 Pro/Max (2021)"},
    {u"MacBookPro18,4", u"MacBook Pro 14-inch M1 Pro/Max (2021)"},
    // Mac Pro
    {u"MacPro4,1", u"Mac Pro (Early 2009)"},
    {u"MacPro5,1", u"Mac Pro / Mac Pro Server (2010/2012)"},
    {u"MacPro6,1", u"Mac Pro (Late 2013)"},
    {u"MacPro7,1", u"Mac Pro / Mac Pro Rack (2019)"},
};
static_assert(std::size(kAppleModels) == 145);

constexpr bool SameText(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

constexpr std::size_t CountDistinctAppleNames() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < std::size(kAppleModels); ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i && !seen; ++j)
      seen = SameText(kAppleModels[i].name, kAppleModels[j].name);
    n += !seen;
  }
  return n;
}
// Thirteen names are shared by two identifiers each.
static_assert(CountDistinctAppleNames() == 132);

// The upper-cased text without "-", "_" and blanks, as the phone tables compare it.
Text PhoneKey(TextView text) {
  Text k;
  for (char16_t c : Upper(text))
    if (c != u'-' && c != u'_' && c != u' ') k += c;
  return k;
}

bool IsModelIdChar(char16_t c) {
  const char16_t u = UpperChar(c);
  return (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u',';
}

}  // namespace

bool IsBshVendor(TextView vendor) {
  const Text u = UpperTrim(vendor);
  return Contains(u, u"BSH HAUSG") || Contains(u, u"BSH ELECTRICAL APPLIANCES");
}

Text NormalizeBshVendor(TextView vendor) {
  if (IsBshVendor(vendor)) return u"BSH HAUSGER";
  return Text(vendor);
}

bool IsLaptopOdmVendor(TextView vendor) {
  const Text u = UpperTrim(vendor);
  if (HasVendorWords(u, VendorWord::kIntel)) return true;
  return ContainsAny(u, kLaptopOdmWords);
}

bool IsPcBoardVendor(TextView vendor) { return ContainsAny(UpperTrim(vendor), kPcBoardWords); }
bool IsDesktopBoardVendor(TextView vendor) {
  return ContainsAny(UpperTrim(vendor), kDesktopBoardWords);
}
bool IsLaptopWifiVendor(TextView vendor) {
  return ContainsAny(UpperTrim(vendor), kLaptopWifiWords);
}

Text MotherboardPcLabel(TextView vendor) {
  const Text u = UpperTrim(vendor);
  for (const BoardLabel& row : kBoardLabels)
    for (const char16_t* w : row.words)
      if (w && Contains(u, w)) return row.phrase;
  return Text();
}

Text PcLabelForVendor(TextView vendor, bool laptop, bool desktop) {
  Text board = MotherboardPcLabel(vendor);
  if (!board.empty()) return board;
  if (desktop) return u"PC fisso Windows";
  if (IsLaptopWifiVendor(vendor)) return u"Computer portatile (vecchio modello)";
  if (laptop) return u"PC portatile o PC 'NUC'";
  if (VendorIs(vendor, VendorWord::kAsustek)) return u"Desktop/Laptop PC con scheda madre ASUS";
  return u"Desktop/Laptop PC";
}

int32_t PcIconForVendor(TextView vendor, bool laptop, bool desktop) {
  if (!MotherboardPcLabel(vendor).empty()) return kTypeDesktop;
  if (desktop) return kTypeDesktop;
  if (IsLaptopWifiVendor(vendor)) return kTypeLaptop;
  if (laptop) return kTypeLaptopOrMiniPc;
  return kTypePc;
}

Text DesktopLabelForVendor(TextView vendor) {
  return IsDesktopBoardVendor(vendor) ? u"PC fisso/Desktop" : u"Desktop/Laptop PC";
}

void AppendVendorTableSites(std::vector<VendorRuleSite>& sites) {
  sites.push_back({"BSH normalisation (BSH HAUSGER: vendor rule and dishwasher rule)",
                   [](TextView, TextView vendor) { return NormalizeBshVendor(vendor) == u"BSH HAUSGER"; }});
  sites.push_back({"laptop vendor set", [](TextView, TextView v) { return IsLaptopOdmVendor(v); }});
  sites.push_back({"PC board vendor set", [](TextView, TextView v) { return IsPcBoardVendor(v); }});
  sites.push_back(
      {"desktop board vendor set", [](TextView, TextView v) { return IsDesktopBoardVendor(v); }});
  sites.push_back(
      {"laptop Wi-Fi vendor set", [](TextView, TextView v) { return IsLaptopWifiVendor(v); }});
  for (const BoardLabel& row : kBoardLabels) {
    const Text phrase = row.phrase;
    sites.push_back({"mainboard label: " + TextToUtf8(phrase), [phrase](TextView, TextView v) {
                       return MotherboardPcLabel(v) == phrase;
                     }});
  }
}

Text XiaomiModelName(TextView text) {
  const Text k = PhoneKey(text);
  if (k.empty()) return Text();
  for (const XiaomiRow& row : kXiaomiModels)
    for (const char16_t* code : row.codes)
      if (code && Contains(k, code)) return row.name;
  return Text();
}

Text RedmiModelLabel(TextView text) {
  const Text k = PhoneKey(text);
  const RedmiRow* found = nullptr;
  for (const RedmiRow& row : kRedmiNoteLine)
    if (Contains(k, row.key)) found = &row;
  if (!found)
    for (const RedmiRow& row : kRedmiNumberedLine)
      if (Contains(k, row.key)) found = &row;
  if (!found) return Text();
  Text label = found->label;
  for (const KeyText& suffix : kRedmiSuffixes)
    if (Contains(k, suffix.key)) label += suffix.text;
  for (const KeyText& variant : kRedmiVariants)
    if (Contains(k, variant.key)) label = variant.text;
  return label + u" (" + found->year + u")";
}

Text GoogleModelName(TextView text) {
  const Text u = UpperTrim(text);
  if (u.empty()) return Text();
  if (Contains(u, u"CHROMEOS") || Contains(u, u"CHROME OS")) return u"ChromeBook";
  if (Contains(u, u"NEST HUB")) return u"Google Nest HUB";
  if (Contains(u, u"HOME MINI")) return u"Google Home Mini";
  return Text();
}

Text ExtractAppleModelId(TextView text) {
  const Text t = Trim(text);
  const Text u = Upper(t);
  for (const char16_t* family : kAppleFamilies) {
    const int pos = Position(u, family);
    if (pos == 0) continue;
    std::size_t end = static_cast<std::size_t>(pos - 1);
    while (end < t.size() && IsModelIdChar(t[end])) ++end;
    if (end > static_cast<std::size_t>(pos - 1)) return t.substr(pos - 1, end - (pos - 1));
  }
  return t;
}

Text AppleModelName(TextView text) {
  const Text id = ExtractAppleModelId(text);
  for (const AppleRow& row : kAppleModels)
    if (id == row.id) return row.name;
  return Text();
}

}  // namespace tarvolis
