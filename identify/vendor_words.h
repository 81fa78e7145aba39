// The manufacturer tests written inside rule code, each defined once under a name: the rules call
// VendorIs, and VendorRuleSites lists every rule that reads the manufacturer text so that a new
// edition of the manufacturer table can be checked against all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"

namespace tarvolis {

enum class VendorWord : uint8_t {
  kAny,  // no test: every vendor passes
  kAmazon,
  kApple,
  kAsustek,
  kChongqingFugui,
  kDlinkCamera,
  kEspressif,
  kGigaset,
  kGoogle,
  kHefei,
  kHpDesktop,
  kIntel,
  kJiangsu,
  kNasBrand,
  kNintendo,
  kPlayStation,
  kRealtek,
  kSamsung,
  kSynology,
  kTpLink,
  kTuya,
};

// True when the upper-cased text holds one of the word's keywords (or starts with its leading
// keyword) and none of its exclusions. kAny is always true.
bool HasVendorWords(TextView upper, VendorWord word);
// HasVendorWords on the trimmed, upper-cased vendor.
bool VendorIs(TextView vendor, VendorWord word);

// One rule, or one named test shared by several rules, that reads the manufacturer text.
// matches(prefix, vendor) tells whether the rule's manufacturer test holds for a table entry:
// prefix as "XX:XX:XX" (upper case), vendor as the table names it (VendorRuleSites normalises it
// as the registration does before any rule reads it).
struct VendorRuleSite {
  std::string name;
  std::function<bool(TextView prefix, TextView vendor)> matches;
};

// Every manufacturer test of the rules, in a fixed order: prefix and vendor rules of the opening
// observation, host-product and pair rules, the vendor word sets and labels, and the named tests
// above.
std::vector<VendorRuleSite> VendorRuleSites();

// The parts of that list each rule module contributes.
void AppendObservationSites(std::vector<VendorRuleSite>& sites);
void AppendHostProductSites(std::vector<VendorRuleSite>& sites);
void AppendVendorTableSites(std::vector<VendorRuleSite>& sites);

}  // namespace tarvolis
