// The named manufacturer tests and the list of rule sites that the table drift tool runs.
#include "identify/vendor_words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tarvolis {
namespace {

TEST(VendorWords, KeywordsLeadingWordAndExclusions) {
  const struct {
    VendorWord word;
    const char16_t* vendor;
    bool is;
  } cases[] = {
      {VendorWord::kAny, u"", true},
      {VendorWord::kHpDesktop, u"  hp ProDesk", true},  // the leading word after trimming
      {VendorWord::kHpDesktop, u"Rugged HP Devices", false},
      {VendorWord::kHpDesktop, u"HP Tuners LLC", false},
      {VendorWord::kAmazon, u"Amazon Technologies Inc.", true},
      {VendorWord::kAmazon, u"Digitron da Amazonia S/A", false},
      {VendorWord::kIntel, u"Intel Corporate", true},
      {VendorWord::kIntel, u"IntelPro Inc.", false},
      {VendorWord::kEspressif, u"expressif", true},  // the misspelling some devices report
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.vendor));
    EXPECT_EQ(VendorIs(c.vendor, c.word), c.is);
  }
}

const VendorRuleSite& SiteStartingWith(const std::vector<VendorRuleSite>& sites,
                                       const std::string& start) {
  for (const VendorRuleSite& site : sites)
    if (site.name.rfind(start, 0) == 0) return site;
  ADD_FAILURE() << "no site " << start;
  static const VendorRuleSite none{"", [](TextView, TextView) { return false; }};
  return none;
}

// Each site answers as its rule does on a registration: prefix rules on their own prefix only,
// and every site on the vendor as the registration normalises it.
TEST(VendorRuleSites, EachSiteAnswersAsItsRule) {
  const std::vector<VendorRuleSite> sites = VendorRuleSites();
  std::set<std::string> names;
  for (const VendorRuleSite& site : sites) EXPECT_TRUE(names.insert(site.name).second) << site.name;

  const VendorRuleSite& alexa = SiteStartingWith(sites, "prefix rule 1 F8:54:B8");
  EXPECT_TRUE(alexa.matches(u"F8:54:B8", u"Amazon Technologies Inc."));
  EXPECT_FALSE(alexa.matches(u"20:FE:00", u"Amazon Technologies Inc."));
  EXPECT_FALSE(alexa.matches(u"F8:54:B8", u"Digiboard Eletronica da Amazonia Ltda"));

  const VendorRuleSite& fritz = SiteStartingWith(sites, "vendor rule 26 ");
  EXPECT_TRUE(fritz.matches(u"0C:C5:74", u"FRITZ! Technology GmbH"));
  EXPECT_FALSE(fritz.matches(u"0C:C5:74", u"Fritz Electronics"));

  const VendorRuleSite& jiangsu = SiteStartingWith(sites, "named test JIANGSU");
  EXPECT_TRUE(jiangsu.matches(u"94:C7:A8", u"Jiangsu Huitong Group Co.,Ltd."));
  EXPECT_FALSE(jiangsu.matches(u"48:26:4C", u"BSH Electrical Appliances (Jiangsu) Co., Ltd."));
  const VendorRuleSite& bsh = SiteStartingWith(sites, "vendor rule 14 BSH");
  EXPECT_TRUE(bsh.matches(u"48:26:4C", u"BSH Electrical Appliances (Jiangsu) Co., Ltd."));

  const VendorRuleSite& pair = SiteStartingWith(sites, "pair rule 3 SHENZHEN");
  EXPECT_TRUE(pair.matches(u"04:5E:A4", u"Netis Technology Co., Ltd."));
}

}  // namespace
}  // namespace tarvolis
