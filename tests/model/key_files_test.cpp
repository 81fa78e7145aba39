/*
 * Checks the two text formats under the stores, "KEY|value" lines and plain key lists, and the
 * parsing of leading integers. Files are written and read as raw bytes, so line ends, dropped
 * entries and replaced characters show exactly. Reading passes entries one by one to a callback
 * that can stop it; rewriting replaces the file as a whole or leaves it untouched.
 */
#include "model/key_files.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/model/key_files_fixture.h"

namespace tarvolis {
namespace {

using namespace std::string_literals;
using test::Slurp;
using test::Spit;
using test::TempFolder;

TEST(KeyedLineFile, SplitsAtTheFirstBarAndUpperCasesTheKey) {
  struct Case {
    Text line;
    bool kept;
    Text key;
    Text value;
  } cases[] = {
      {u" aa:bb:cc:dd:ee:ff |  my-phone ", true, u"AA:BB:CC:DD:EE:FF", u"  my-phone "},
      {u"k|a | b|c", true, u"K", u"a | b|c"},  // later bars stay in the value
      {u"\u00e9t\u00e9|v", true, u"\u00c9T\u00c9", u"v"},  // Latin-1 letters upper-cased
      {u"key|", true, u"KEY", u""},
      {u"|value", false, u"", u""},
      {u"no bar here", false, u"", u""},
      {u"", false, u"", u""},
  };
  for (const Case& c : cases) {
    auto entry = SplitKeyedLine(c.line);
    ASSERT_EQ(entry.has_value(), c.kept) << TextToBytes(c.line);
    // A refused line has no entry to look into; the ASSERT above has already confirmed that this
    // was expected.
    if (!entry) continue;
    EXPECT_EQ(entry->key, c.key);
    EXPECT_EQ(entry->value, c.value);
  }
}

TEST(KeyedLineFile, ReadsLinesWithoutAnyCrSkipsMalformedOnesAndStopsWhenTheStoreIsFull) {
  TempFolder dir;
  const std::string path = dir / "f.dat";
  Spit(path, "a|1\r\r\n|skipped\r\nno bar\r\nb|2\rx\r\n\r\nc|\xe9\r\nd|4\r\n");
  std::vector<KeyedLine> got;
  // Returning false on the third entry ends the reading, so "d|4" is never delivered. The result
  // is still true: it is false for a file that is missing, not for an early stop.
  EXPECT_TRUE(ReadKeyedLineFile(path, [&](KeyedLine& e) {
    got.push_back(e);
    return got.size() < 3;
  }));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].value, u"1");
  EXPECT_EQ(got[1].value, u"2x");  // a CR inside the line disappears
  EXPECT_EQ(got[2].value, u"\u00e9");  // one byte per character
  EXPECT_FALSE(ReadKeyedLineFile(dir / "missing", [](KeyedLine&) { return true; }));
}

TEST(KeyedLineFile, RewriteKeepsEveryEntryOnItsOwnLine) {
  TempFolder dir;
  const std::string path = dir / "f.dat";
  // The s suffix keeps the text after the embedded NUL, where a plain literal would end.
  ASSERT_TRUE(RewriteKeyedLineFile(path, {
                                             {u"A", u"x|y"},
                                             {u"B", u"two\r\nlines\0!"s},
                                             {u"C", u"\u263a wide"},
                                             {u"", u"no key"},
                                             {u"D", u""},
                                             {u"E|F", u"bar in key"},
                                             {u"G\n", u"break in key"},
                                         }));
  // CR, LF and NUL each become a blank, hence two blanks after "two", and a character beyond one
  // byte becomes "?". Entries with an empty key, an empty value, or a bar or line break in the key
  // are left out, so three of seven remain.
  EXPECT_EQ(Slurp(path), "A|x|y\r\nB|two  lines !\r\nC|? wide\r\n");
  std::vector<KeyedLine> back;
  ReadKeyedLineFile(path, [&](KeyedLine& e) {
    back.push_back(e);
    return true;
  });
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].value, u"x|y");
}

TEST(KeyedLineFile, FailedRewriteLeavesTheOldFileWhole) {
  TempFolder dir;
  const std::string path = dir / "f.dat";
  Spit(path, "OLD|1\r\n");
  bool ok = true;
  // The new line needs 106 bytes (3 + 1 + 100 + 2), far over the limit of 16. Starting ok at true
  // makes the false below come from the call itself.
  test::WithFileSizeLimit(16, [&] { ok = RewriteKeyedLineFile(path, {{u"NEW", Text(100, u'x')}}); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Slurp(path), "OLD|1\r\n");
  EXPECT_FALSE(RewriteKeyedLineFile(dir / "missing-folder/f.dat", {{u"A", u"1"}}));
}

TEST(KeyListFile, ReadsTrimmedUpperCasedKeysAndRewritesThem) {
  TempFolder dir;
  const std::string path = dir / "list.txt";
  Spit(path, "  aa:bb:cc:dd:ee:01 \r\n\r\n   \r\nhost:phone\r\nHOST:PHONE\r\n");
  // Blank lines vanish, but duplicates stay: both spellings of the phone key come back as equal
  // entries.
  EXPECT_EQ(ReadKeyListFile(path), (std::vector<Text>{u"AA:BB:CC:DD:EE:01", u"HOST:PHONE", u"HOST:PHONE"}));
  EXPECT_TRUE(ReadKeyListFile(dir / "missing").empty());

  // The empty key and the one with a line break are skipped without failing the rewrite.
  ASSERT_TRUE(RewriteKeyListFile(path, {u"K1", u"", u"BAD\nKEY", u"K2"}));
  EXPECT_EQ(Slurp(path), "K1\r\nK2\r\n");
}

TEST(KeyFiles, ReadLeadingInteger) {
  struct Case {
    Text text;
    int value;
  } cases[] = {
      {u"12", 12},          {u"  7", 7},       {u"-3", -3},         {u"+5", 5},
      {u"42abc", 42},       {u"abc", 0},       {u"", 0},            {u"- 1", 0},
      {u"99999999999", INT_MAX}, {u"-99999999999", INT_MIN}, {u"5 6", 5},
  };
  // Leading blanks and one sign are accepted, then digits up to the first other character: "42abc"
  // gives 42, while "- 1" has no digit after its sign and gives 0. Values beyond int stop at
  // INT_MAX or INT_MIN.
  for (const Case& c : cases) EXPECT_EQ(ReadLeadingInteger(c.text), c.value) << TextToBytes(c.text);
}

}  // namespace
}  // namespace tarvolis
