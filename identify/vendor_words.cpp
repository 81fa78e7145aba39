#include "identify/vendor_words.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "base/text_keys.h"
#include "identify/vendor_tables.h"

namespace tarvolis {

namespace {

struct WordRow {
  VendorWord word;
  const char* name;                     // as the drift listing shows it
  std::array<const char16_t*, 3> any;   // contained (null: unused)
  const char16_t* leading;              // or the text starts with it (null: unused)
  std::array<const char16_t*, 2> without;
};

constexpr WordRow kWordRows[] = {
    {VendorWord::kAny, "any vendor", {}, nullptr, {}},
    // "... da Amazonia": makers of the Manaus free-trade zone, not Amazon.
    {VendorWord::kAmazon, "AMAZON (Fire TV, Echo, Alexa, Fire OS correction, shown OS)",
     {u"AMAZON"}, nullptr, {u"AMAZONIA"}},
    {VendorWord::kApple, "APPLE (port 5000)", {u"APPLE"}, nullptr, {}},
    {VendorWord::kAsustek, "ASUSTEK (tablet word, PC label)", {u"ASUSTEK"}, nullptr, {}},
    {VendorWord::kChongqingFugui, "CHONGQING FUGUI (late vendor rule)", {u"CHONGQING FUGUI"},
     nullptr, {}},
    {VendorWord::kDlinkCamera, "D-LINK (old camera rule)", {u"D-LINK", u"DLINK", u"DCS-"}, nullptr,
     {}},
    {VendorWord::kEspressif, "ESPRESSIF (Sonoff lists, opened Sonoff)", {u"ESPRESSIF", u"EXPRESSIF"},
     nullptr, {}},
    {VendorWord::kGigaset, "GIGASET (cordless phone)", {u"GIGASET"}, nullptr, {}},
    {VendorWord::kGoogle, "GOOGLE (ARMv7 Chromecast)", {u"GOOGLE"}, nullptr, {}},
    {VendorWord::kHefei, "HEFEI (integrated Ethernet phrase)", {u"HEFEI"}, nullptr, {}},
    {VendorWord::kHpDesktop, "HP (port 7680 desktop)", {u"HP INC", u"HEWLETT"}, u"HP ",
     {u"HP TUNERS"}},
    {VendorWord::kIntel, "INTEL (laptop/NUC rule, laptop vendor set)", {u"INTEL"}, nullptr,
     {u"INTELLI", u"INTELPRO"}},
    {VendorWord::kJiangsu, "JIANGSU (integrated Wi-Fi phrase)", {u"JIANGSU"}, nullptr, {}},
    {VendorWord::kNasBrand, "NAS brands (port 5000)", {u"SYNOLOGY", u"QNAP", u"BUFFALO"}, nullptr,
     {}},
    {VendorWord::kNintendo, "NINTENDO (console type)", {u"NINTENDO"}, nullptr, {}},
    {VendorWord::kPlayStation, "SONY INTERACTIVE ENTERTAINMENT (console type)",
     {u"SONY INTERACTIVE ENTERTAINMENT"}, nullptr, {}},
    {VendorWord::kRealtek, "REALTEK (late vendor rule)", {u"REALTEK"}, nullptr, {}},
    {VendorWord::kSamsung, "SAMSUNG (watch word)", {u"SAMSUNG"}, nullptr, {}},
    {VendorWord::kSynology, "SYNOLOGY (NAS description)", {u"SYNOLOGY"}, nullptr, {}},
    {VendorWord::kTpLink, "TP-LINK (model lists, BE3600)", {u"TP-LINK"}, nullptr, {}},
    {VendorWord::kTuya, "TUYA (Smart Life words)", {u"TUYA"}, nullptr, {}},
};

// Rows sit at their word's number, so that a lookup is an index.
constexpr bool RowsInOrder() {
  for (std::size_t i = 0; i < std::size(kWordRows); ++i)
    if (static_cast<std::size_t>(kWordRows[i].word) != i) return false;
  return true;
}
static_assert(RowsInOrder());

}  // namespace

bool HasVendorWords(TextView upper, VendorWord word) {
  const WordRow& row = kWordRows[static_cast<std::size_t>(word)];
  if (row.word == VendorWord::kAny) return true;
  bool found = row.leading && StartsWith(upper, row.leading);
  for (const char16_t* w : row.any) found = found || (w && Contains(upper, w));
  if (!found) return false;
  for (const char16_t* w : row.without)
    if (w && Contains(upper, w)) return false;
  return true;
}

bool VendorIs(TextView vendor, VendorWord word) { return HasVendorWords(UpperTrim(vendor), word); }

std::vector<VendorRuleSite> VendorRuleSites() {
  std::vector<VendorRuleSite> sites;
  AppendObservationSites(sites);
  AppendHostProductSites(sites);
  AppendVendorTableSites(sites);
  for (const WordRow& row : kWordRows) {
    if (row.word == VendorWord::kAny) continue;
    const VendorWord word = row.word;
    sites.push_back({std::string("named test ") + row.name,
                     [word](TextView, TextView vendor) { return VendorIs(vendor, word); }});
  }
  // Every rule reads the vendor as the registration normalises it.
  for (VendorRuleSite& site : sites)
    site.matches = [test = std::move(site.matches)](TextView prefix, TextView vendor) {
      return test(prefix, NormalizeBshVendor(vendor));
    };
  return sites;
}

}  // namespace tarvolis
