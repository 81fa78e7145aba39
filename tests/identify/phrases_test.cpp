/*
 * Pins the helpers that join, search and tidy the phrases of device descriptions and model names.
 * Tables give input and expected output, many rows sitting just beyond the point where a rule
 * stops applying. Matching ignores case, while the output keeps the spelling of the text that
 * survives. The helpers differ in what counts as a repeat, a neighbouring word, an earlier word or
 * a whole phrase, so one cannot replace another.
 */
#include "identify/phrases.h"

#include <gtest/gtest.h>

namespace tarvolis {
namespace {

std::string Show(TextView t) { return TextToUtf8(t); }

struct TextCase {
  const char16_t* in;
  const char16_t* out;
};

// The role of b depends on the test: a phrase to add, an item to remove, or the phrase whose
// repeats go.
struct PairCase {
  const char16_t* a;
  const char16_t* b;
  const char16_t* out;
};

// Both sides are trimmed, and the separator appears only between two non-empty texts. "hp" adds
// nothing because "Stampante HP" already holds it.
TEST(Phrases, AppendPhrase) {
  const PairCase cases[] = {
      {u"Stampante HP", u"hp", u"Stampante HP"},
      {u"", u"NAS", u"NAS"},
      {u" NAS ", u"  ", u"NAS"},
      {u"Router", u" Wi-Fi ", u"Router - Wi-Fi"},
  };
  for (const PairCase& c : cases) EXPECT_EQ(AppendPhrase(c.a, c.b), c.out) << Show(c.b);
}

// Every equal item goes, not just the first: from "A -  - B - a - C" both "A" and "a" disappear,
// and the empty item with them.
TEST(Phrases, RemoveDashItem) {
  const PairCase cases[] = {
      {u"Desktop/Laptop PC - PC fisso Windows", u"desktop/laptop pc", u"PC fisso Windows"},
      {u"", u"x", u""},
      {u"A -  - B - a - C", u" A ", u"B - C"},
      {u"Wi-Fi - Router", u"Fi", u"Wi-Fi - Router"},  // only " - " separates phrases
  };
  for (const PairCase& c : cases) EXPECT_EQ(RemoveDashItem(c.a, c.b), c.out) << Show(c.a);
}

// Punctuation is left out of the compared key, so "TV," repeats "TV". Words without a key, such as
// "(", are kept even when doubled.
TEST(Phrases, DropRepeatedWordsComparesOnlyWithTheLatestKeyedWord) {
  const TextCase cases[] = {
      {u"TV TV, tv - Samsung Samsung", u"TV - Samsung"},
      {u"A - A", u"A -"},  // "-" has no key, so "A" stays the reference
      {u"A B A", u"A B A"},
      {u"  x   y  ", u"x y"},
      {u"", u""},
      {u"( ( x", u"( ( x"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(DropRepeatedWords(c.in), c.out) << Show(c.in);
}

// A text already covered by the other is not added; otherwise the longest leading part of b found
// in a is cut. For "Stampante HP LaserJet" and "HP LaserJet Pro" that part is "HP LaserJet", so
// only "Pro" is appended. Dangling dashes of a go before the separator is placed.
TEST(Phrases, JoinDescription) {
  const PairCase cases[] = {
      {u"", u"Modem", u"Modem"},
      {u"Modem", u"", u"Modem"},
      {u"Modem - -", u"Wi-Fi", u"Modem - Wi-Fi"},
      {u"NAS Synology", u"Synology DS220+", u"NAS Synology - DS220+"},
      {u"Smart TV (Opened)", u"smart tv", u"Smart TV (Opened)"},
      {u"smart tv", u"Smart TV (Opened)", u"Smart TV (Opened)"},
      {u"Router/Accesspoint", u"router/accesspoint", u"router/accesspoint"},
      {u"Smart TV Samsung", u"Samsung Tizen", u"Smart TV Samsung - Tizen"},
      {u"Router TP-Link Archer", u"tp-link", u"Router TP-Link Archer"},          // contained
      {u"TV", u"TV Sala", u"TV Sala"},                                           // b starts with a
      {u"Stampante HP LaserJet", u"HP LaserJet Pro", u"Stampante HP LaserJet - Pro"},  // leading
      {u"Samsung Galaxy", u"Galaxy S21 - Android", u"Samsung Galaxy - S21 - Android"},
      {u"IP-CAM", u"CAMERA Tapo", u"IP-CAM - CAMERA Tapo"},  // "CAM" is no bounded prefix
      {u"A", u"B", u"A - B"},
      {u"Gateway Vodafone", u"Station", u"Gateway Vodafone - Station"},
  };
  for (const PairCase& c : cases) {
    EXPECT_EQ(JoinDescription(c.a, c.b, u" - "), c.out) << Show(c.a) << " + " << Show(c.b);
  }
  // "Chromecast" merely ends in "cast", which does not count as covering it, so both stay.
  EXPECT_EQ(JoinDescription(u"Cast", u"Chromecast", u" | "), u"Cast | Chromecast");
}

TEST(Phrases, JoinDescriptionTrailingOverlap) {
  // b has no blank, so no leading prefix but b whole is tried; the end of a starts b before "(".
  EXPECT_EQ(JoinDescription(u"TV Sala", u"Sala(2)", u" - "), u"TV Sala - (2)");
  // The shared "Sal" is not the whole last word of a, so nothing is cut.
  EXPECT_EQ(JoinDescription(u"TV Sala", u"Salotto", u" - "), u"TV Sala - Salotto");
  // A single character at the end of a is not tried as an overlap.
  EXPECT_EQ(JoinDescription(u"Router X", u"X-Y", u" - "), u"Router X - X-Y");
}

// Start and result count from 1, and 0 means not found. Blanks, dashes, slashes, brackets, pipes
// and colons bound a word: in "camcam cam" only the word at 8 qualifies. An empty word is never
// found.
TEST(Phrases, FindWholeWord) {
  struct Case {
    const char16_t* text;
    const char16_t* word;
    int start;
    int pos;
  } cases[] = {
      {u"IP-CAM D-Link", u"CAM", 1, 4},
      {u"CAMERA", u"CAM", 1, 0},
      {u"cam CAM", u"Cam", 2, 5},
      {u"[cam]|cam", u"CAM", 1, 2},
      {u"x/cam:", u"cam", 1, 3},
      {u"abc", u"abc", 4, 0},  // text shorter than start
      {u"abc", u"", 1, 0},
      {u"camcam cam", u"cam", 1, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindWholeWord(c.text, c.word, c.start), c.pos) << Show(c.text);
  }
}

// The first phrase keeps its words; later phrases lose category words already used. "Repeater"
// stays because it is new, and "Modem/Router" stays whole after "Router", whereas "Tablet/" is cut
// from "Tablet/Smartphone". A phrase left empty, or holding just "di", is dropped.
TEST(Phrases, StripCategoryWords) {
  const TextCase cases[] = {
      {u"Router/Accesspoint TP-Link - Router TP-Link - Repeater",
       u"Router/Accesspoint TP-Link - TP-Link - Repeater"},
      {u"Modem Modem", u"Modem Modem"},  // one phrase: untouched
      {u"Modem TIM - modem", u"Modem TIM"},
      {u"Modem  TIM", u"Modem TIM"},     // only cleaned of double blanks
      {u"Router Wi-Fi - Modem/Router Fibra - di - Router", u"Router Wi-Fi - Modem/Router Fibra"},
      {u"Tablet - Tablet/Smartphone Samsung", u"Tablet - Smartphone Samsung"},
      {u"IP-CAM Tapo -  - IP-CAM Ezviz", u"IP-CAM Tapo - Ezviz"},
      {u"", u""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(StripCategoryWords(c.in), c.out) << Show(c.in);
}

// The first whole-word occurrence stays and later ones go. "Pineapple" does not count as one, so
// the "Apple" after it is the first. A dash left at the end remains here; CleanModelText removes
// it.
TEST(Phrases, RemoveRepeatedPhrase) {
  const PairCase cases[] = {
      {u"Apple - Apple - iMac", u"APPLE", u"Apple - iMac"},
      {u"MacBook Pro 16 - MacBook Pro", u"MACBOOK PRO", u"MacBook Pro 16 -"},
      {u"Apple | Apple iPad", u"apple", u"Apple | iPad"},
      {u"Pineapple Apple", u"APPLE", u"Pineapple Apple"},  // only whole words
      {u"Apple ( Apple Pro)", u"APPLE", u"Apple (Pro)"},
      {u" Apple ", u"", u"Apple"},
      {u"Apple Apple Apple Apple", u"APPLE", u"Apple"},
  };
  for (const PairCase& c : cases) EXPECT_EQ(RemoveRepeatedPhrase(c.a, c.b), c.out) << Show(c.a);
}

// Unlike DropRepeatedWords, this looks back over the whole text: "galaxy," goes although "S21"
// stands between. "Pro", "Max", "Ultra" and "Plus" may repeat, as they belong to model names.
TEST(Phrases, RemoveRepeatedWords) {
  const TextCase cases[] = {
      {u"Pro Max Pro Max Galaxy Galaxy", u"Pro Max Pro Max Galaxy"},
      {u"Galaxy S21 galaxy, Tv Tv", u"Galaxy S21 Tv Tv"},  // keys under three keep repeats
      {u"Ultra Plus ultra plus", u"Ultra Plus ultra plus"},
      {u"", u""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(RemoveRepeatedWords(c.in), c.out) << Show(c.in);
}

// Repeated brand and model phrases go first to last, then trailing dashes. The blank after "(" is
// removed, the one before ")" is not.
TEST(Phrases, CleanModelText) {
  const TextCase cases[] = {
      {u"Apple MacBook Pro MacBook Pro 14-inch (2023)", u"Apple MacBook Pro 14-inch (2023)"},
      {u"MacBook Pro 16 - MacBook Pro", u"MacBook Pro 16"},
      {u"Brother HL-L2350DW Brother", u"Brother HL-L2350DW"},
      {u"iMac ( Retina ) - -", u"iMac (Retina )"},
      {u"Mac mini - Mac mini - M2", u"Mac mini - M2"},
      {u"", u""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(CleanModelText(c.in), c.out) << Show(c.in);
}

}  // namespace
}  // namespace tarvolis
