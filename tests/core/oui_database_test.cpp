/*
 * Checks a text registry of MAC prefixes from parsing to vendor lookup. ParseOuiDatabase turns the
 * text into an OuiMap, SetOuiMapForTest or EnsureOuiDatabase makes a map the current one, and
 * VendorForMac answers from it. The current map outlives a single test, so the fixture clears it
 * afterwards. Two tests work on a small hand-made text, the last on the embedded resource.
 */
#include "core/oui_database.h"

#include <gtest/gtest.h>

#include "resources/resources.h"

namespace tarvolis {
namespace {

// Lines as the database holds them, with the faults a reader must survive.
constexpr std::string_view kSmallDatabase =
    "286FB9|Nokia Shanghai Bell Co., Ltd.\r\n"
    "\r\n"
    "080030|NETWORK RESEARCH CORPORATION\r\n"
    "no separator on this line\r\n"
    "0001C8|THOMAS CONRAD CORP.\r\n"
    "080030|CERN\r\n"
    "0001C8|CONRAD CORP.\r\n"
    "b827eb|lower-case key\r\n"
    "ABCDEF| spaced | name \r\n"
    "\n"
    "A4C3F0|Caf\xc3\xa9 Networks\n"
    "FEDCBA|last line without end";

class OuiDatabase : public ::testing::Test {
 protected:
  void TearDown() override { SetOuiMapForTest(nullptr); }
};

TEST_F(OuiDatabase, ParsingKeepsTextsAsTheyAreAndTheLastLineOfAKeyWins) {
  const OuiMap map = ParseOuiDatabase(kSmallDatabase);
  // Nine lines carry a key, and 080030 and 0001C8 come twice: 9 - 2 = 7. Blank lines and the one
  // without a separator add no entry.
  EXPECT_EQ(map.Size(), 7u);
  struct Case {
    const char16_t* key;
    const char16_t* value;  // nullptr: absent
  };
  // Find compares keys by exact case, and a value is all that follows the first bar, later bars
  // and blanks included.
  const Case cases[] = {
      {u"286FB9", u"Nokia Shanghai Bell Co., Ltd."},
      {u"080030", u"CERN"},
      {u"0001C8", u"CONRAD CORP."},
      {u"ABCDEF", u" spaced | name "},
      {u"A4C3F0", u"Caf\u00c3\u00a9 Networks"},  // one byte per character
      {u"FEDCBA", u"last line without end"},
      {u"b827eb", u"lower-case key"},
      {u"B827EB", nullptr},
      {u"286fb9", nullptr},
      {u"", nullptr},
  };
  for (const Case& c : cases) {
    const Text* found = map.Find(c.key);
    if (!c.value) {
      EXPECT_EQ(found, nullptr) << TextToUtf8(c.key);
    } else {
      ASSERT_NE(found, nullptr) << TextToUtf8(c.key);
      EXPECT_EQ(*found, c.value);
    }
  }
  EXPECT_EQ(ParseOuiDatabase("").Size(), 0u);
  // Unlike a blank line, a bare separator makes an entry: empty key, empty value.
  EXPECT_EQ(ParseOuiDatabase("\r\n\r\n|\r\n").Find(u"")->size(), 0u);
}

TEST_F(OuiDatabase, VendorForMac) {
  // Static because the last row leaves its address installed until TearDown, which runs after the
  // locals of this body are gone.
  static const OuiMap map = ParseOuiDatabase(kSmallDatabase);
  struct Case {
    const char16_t* mac;
    bool loaded;
    const char16_t* vendor;
  };
  // Separators and letter case don't matter here, though the map's own keys are case-exact. The
  // random-MAC answer needs no map, so it also comes with none loaded.
  const Case cases[] = {
      {u"28:6F:B9:01:02:03", true, u"Nokia Shanghai Bell Co., Ltd."},
      {u"28-6f-b9-01-02-03", true, u"Nokia Shanghai Bell Co., Ltd."},
      {u"28:6F:B9:0", true, u"Nokia Shanghai Bell Co., Ltd."},
      {u"28:6F:B9", true, u"Nokia Shanghai Bell Co., Ltd."},
      {u"28:6F:B", true, u"Sconosciuto"},  // not longer than 7 characters
      {u"00:11:22:33:44:55", true, u"Sconosciuto"},
      {u"28:6F:B9:01:02:03", false, u"Sconosciuto"},
      {u"DA:A1:19:00:00:01", true, u"MAC casuale di sicurezza"},
      {u"da-a1-19-00-00-01", false, u"MAC casuale di sicurezza"},
      {u"", true, u"Sconosciuto"},
  };
  for (const Case& c : cases) {
    SetOuiMapForTest(c.loaded ? &map : nullptr);
    EXPECT_EQ(OuiDatabaseLoaded(), c.loaded);
    EXPECT_EQ(VendorForMac(c.mac), c.vendor) << TextToUtf8(c.mac) << " loaded " << c.loaded;
  }
}

TEST_F(OuiDatabase, EmbeddedRegistryGivesTheManufacturersOfTheLab) {
  ASSERT_FALSE(FindResource("oui_clean.txt").empty());
  EnsureOuiDatabase();
  ASSERT_TRUE(OuiDatabaseLoaded());
  EXPECT_GT(CurrentOuiMap()->Size(), 30000u);
  EXPECT_EQ(VendorForMac(u"B8:27:EB:5C:77:21"), u"Raspberry Pi Foundation");
  EXPECT_EQ(VendorForMac(u"00:11:32:4a:77:60"), u"Synology Incorporated");
  EXPECT_EQ(VendorForMac(u"38:10:D5:77:00:01"),
            u"AVM Audiovisuelles Marketing und Computersysteme GmbH");
  // Listed three times in the registry: its last line wins.
  EXPECT_EQ(VendorForMac(u"08:00:30:00:00:01"), u"CERN");
  // A second call must keep the map already loaded, not replace it.
  const OuiMap* first = CurrentOuiMap();
  EnsureOuiDatabase();
  EXPECT_EQ(CurrentOuiMap(), first);
}

}  // namespace
}  // namespace tarvolis
