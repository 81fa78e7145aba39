#include "model/oui_database.h"

#include <gtest/gtest.h>

#include <cctype>
#include <span>
#include <string>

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
    "A4C3F1|\xe6\xb5\x99\xe6\xb1\x9f \xf0\x9f\x93\xa1\r\n"
    "A4C3F2|Bad \xc3 \xff end\r\n"
    "FEDCBA|last line without end";

class OuiDatabase : public ::testing::Test {
 protected:
  void TearDown() override { SetOuiMapForTest(nullptr); }
};

TEST_F(OuiDatabase, ParsingKeepsTextsAsTheyAreAndTheLastLineOfAKeyWins) {
  const OuiMap map = ParseOuiDatabase(kSmallDatabase);
  EXPECT_EQ(map.Size(), 9u);
  struct Case {
    const char16_t* key;
    const char16_t* value;  // nullptr: absent
  };
  const Case cases[] = {
      {u"286FB9", u"Nokia Shanghai Bell Co., Ltd."},
      {u"080030", u"CERN"},
      {u"0001C8", u"CONRAD CORP."},
      {u"ABCDEF", u" spaced | name "},
      // Names are UTF-8: decoded once, above the BMP into a surrogate pair, an invalid
      // sequence into U+FFFD without taking its neighbours along.
      {u"A4C3F0", u"Caf\u00e9 Networks"},
      {u"A4C3F1", u"\u6d59\u6c5f \U0001F4E1"},
      {u"A4C3F2", u"Bad \uFFFD \uFFFD end"},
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
  EXPECT_EQ(ParseOuiDatabase("\r\n\r\n|\r\n").Find(u"")->size(), 0u);
}

TEST_F(OuiDatabase, VendorForMac) {
  static const OuiMap map = ParseOuiDatabase(kSmallDatabase);
  struct Case {
    const char16_t* mac;
    bool loaded;
    const char16_t* vendor;
  };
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

TEST_F(OuiDatabase, EmbeddedTableIsWholeAndEveryLineIsRead) {
  const std::span<const uint8_t> resource = FindResource("oui_clean.txt");
  ASSERT_FALSE(resource.empty());
  std::string_view bytes(reinterpret_cast<const char*>(resource.data()), resource.size());
  // Every line is "XXXXXX|Name" CR LF with a valid UTF-8 name, in ascending prefix order, so
  // each prefix is listed once and no line is lost or merged by the loader.
  size_t lines = 0;
  std::string_view previous;
  while (!bytes.empty()) {
    const size_t end = bytes.find("\r\n");
    ASSERT_NE(end, std::string_view::npos) << "line " << lines + 1 << " has no CR LF";
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 2);
    ++lines;
    SCOPED_TRACE(std::string(line));
    ASSERT_GT(line.size(), 7u);
    ASSERT_EQ(line[6], '|');
    for (char c : line.substr(0, 6)) ASSERT_TRUE(std::isxdigit(c) && !std::islower(c));
    ASSERT_GT(line.substr(0, 6), previous);
    previous = line.substr(0, 6);
    const std::string_view name = line.substr(7);
    ASSERT_EQ(name.find_first_of("|\r\n"), std::string_view::npos);
    ASSERT_EQ(Utf8ToText(name).find(u'\uFFFD'), Text::npos) << "not UTF-8";
  }
  EnsureOuiDatabase();
  ASSERT_TRUE(OuiDatabaseLoaded());
  EXPECT_EQ(CurrentOuiMap()->Size(), lines);
  const OuiMap* first = CurrentOuiMap();
  EnsureOuiDatabase();
  EXPECT_EQ(CurrentOuiMap(), first);
}

TEST_F(OuiDatabase, EmbeddedTableKnowsTheLabsAndRecentManufacturers) {
  EnsureOuiDatabase();
  struct Case {
    const char16_t* mac;
    const char16_t* vendor;
  } cases[] = {
      // Prefixes of the lab's simulated devices.
      {u"B8:27:EB:5C:77:21", u"Raspberry Pi Foundation"},
      {u"00:11:32:4a:77:60", u"Synology Incorporated"},
      {u"38:10:D5:77:00:01", u"AVM Audiovisuelles Marketing und Computersysteme GmbH"},
      // Listed three times in older editions of the registry: its last entry.
      {u"08:00:30:00:00:01", u"CERN"},
      // Assigned in 2024 or later (absent from the registry of March 2024).
      {u"24:99:00:12:34:56", u"FRITZ! Technology GmbH"},
      {u"18:69:45:12:34:56", u"TP-Link Systems Inc."},
      {u"20:33:89:12:34:56", u"Google, Inc."},
      {u"10:42:10:12:34:56", u"Apple, Inc."},
      {u"40:0A:E7:12:34:56", u"BSH Hausger\u00e4te GmbH"},
      {u"04:20:8A:12:34:56", u"\u6d59\u6c5f\u8def\u5ddd\u79d1\u6280\u6709\u9650\u516c\u53f8"},
      // Older non-ASCII names, decoded, not read one byte per character.
      {u"58:B5:68:12:34:56", u"SECURITAS DIRECT ESPA\u00d1A, SAU"},
  };
  for (const Case& c : cases) EXPECT_EQ(VendorForMac(c.mac), c.vendor) << TextToUtf8(c.mac);
}

}  // namespace
}  // namespace tarvolis
