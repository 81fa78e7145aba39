#include "base/text_keys.h"

#include <gtest/gtest.h>

namespace tarvolis {
namespace {

std::string Show(const Text& t) { return TextToUtf8(t); }

TEST(TextPrimitives, TrimRemovesControlCharactersAndBlanksAtBothEndsOnly) {
  EXPECT_EQ(Trim(u"\t\r\n\x01 a \x1F b\x7F \x00"), u"a \x1F b\x7F");  // DEL (127) is above 32
  EXPECT_EQ(Trim(u" \x20\t"), u"");
  EXPECT_EQ(Trim(u""), u"");
  EXPECT_EQ(Trim(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");  // no-break space is above 32
}

TEST(TextPrimitives, UpperMapsTheListedAlphabetsOneUnitToOne) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"router-casa 1", u"ROUTER-CASA 1"},
      {u"\u00E0\u00FF", u"\u00C0\u0178"},                        // àÿ -> ÀŸ
      {u"stra\u00DFe", u"STRA\u00DFE"},                          // ß has no one-unit upper case
      {u"\u00E6\u00F8\u00FE\u00F7\u00B5", u"\u00C6\u00D8\u00DE\u00F7\u039C"},  // ÷ stays
      {u"\u0142\u017E\u01C6\u0188", u"\u0141\u017D\u01C4\u0187"},  // Latin Extended-A/B
      {u"\u1E41\u1EF9", u"\u1E40\u1EF8"},                        // Latin Extended Additional
      {u"\u03B1\u03B8\u03AE\u03BD\u03B1", u"\u0391\u0398\u0389\u039D\u0391"},  // αθήνα
      {u"\u03C3\u03BF\u03C6\u03CC\u03C2", u"\u03A3\u039F\u03A6\u038C\u03A3"},  // σοφός, final ς
      {u"\u2C81\u03E3", u"\u2C80\u03E2"},                        // Coptic
      {u"\u043C\u043E\u0441\u043A\u0432\u0430 \u0451\u0457", u"\u041C\u041E\u0421\u041A\u0412\u0410 \u0401\u0407"},
      {u"\u0561\u0562\u0587", u"\u0531\u0532\u0587"},             // Armenian; ligature և stays
      {u"\u4E2D\u0416", u"\u4E2D\u0416"},                        // no case or already upper
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Upper(c.in), c.out) << Show(c.in);
    EXPECT_EQ(Upper(c.in).size(), Text(c.in).size());
  }
}

TEST(TextPrimitives, UpperTableIsStableAndLeavesAsciiNonLetters) {
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    const char16_t u = UpperChar(static_cast<char16_t>(c));
    ASSERT_EQ(UpperChar(u), u) << std::hex << static_cast<unsigned>(c);  // upper of upper
    if (c < 0x80) {
      const bool lower = c >= 'a' && c <= 'z';
      ASSERT_EQ(u, lower ? c - 32 : c) << static_cast<unsigned>(c);
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      ASSERT_EQ(u, c);  // surrogates untouched
    }
  }
}

TEST(TextPrimitives, SplitReplacePosition) {
  using V = std::vector<Text>;
  EXPECT_EQ(Split(u"a | b | | c", u" | "), (V{u"a", u"b", u"| c"}));  // no overlap
  EXPECT_EQ(Split(u"a |  | b", u" | "), (V{u"a", u"", u"b"}));
  EXPECT_EQ(Split(u"", u" | "), (V{u""}));
  EXPECT_EQ(Split(u"a|b", u" | "), (V{u"a|b"}));
  EXPECT_EQ(ReplaceAll(u"aaa", u"aa", u"b"), u"ba");  // left to right, no overlap, one pass
  EXPECT_EQ(ReplaceAll(u"x", u"", u"y"), u"x");
  EXPECT_EQ(ReplaceUntilGone(u"a    b", u"  ", u" "), u"a b");
  EXPECT_EQ(Position(u"abcabc", u"bc", 1), 2);
  EXPECT_EQ(Position(u"abcabc", u"bc", 3), 5);
  EXPECT_EQ(Position(u"abcabc", u"bc", 6), 0);
  EXPECT_EQ(Position(u"abc", u"x", 1), 0);
  EXPECT_TRUE(Contains(u"abc", u""));
}

TEST(TextKeys, KeysOfTheExamples) {
  struct Case {
    Text (*key)(TextView);
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {UpperTrim, u" router-casa ", u"ROUTER-CASA"},
      {CompactKey, u"Smart-TV 55_X.2", u"SMARTTV55X2"},
      {ModelKey, u"iPhone 12 (Cucina) - Wi-Fi", u"IPHONE12"},
      {ModelKey, u"TV Sala - Cucina (x)", u"TVSALA"},
      {ModelKey, u"(Cucina)", u"(CUCINA)"},  // " (" must have a blank before it
      {AlnumKey, u"iPad-dell'Ufficio", u"IPADDELLUFFICIO"},
      {AlnumKey, u"Caff\u00E8 2", u"CAFF2"},  // accented letters go too
      {PunctuationKey, u"(Pro),", u"PRO"},
      {PunctuationKey, u" a.b, c:d;e-f_g(h)[i]|j ", u"AB CDEFGHIJ"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key(c.in), c.out) << Show(c.in);
}

TEST(TextValidators, IsIPv4Address) {
  for (const char16_t* ok : {u"192.168.1.10", u"192.168.1.256", u"192.168.01.1", u"999.1.1.1",
                             u"010.0.0.1"}) {
    EXPECT_TRUE(IsIPv4Address(ok)) << Show(ok);
  }
  for (const char16_t* bad : {u"", u"192.168.1", u"192.168.1.10 ", u" 1.2.3.4", u"1.2.3.4.5",
                              u"1.2.3.", u"a.b.c.d", u"1.2.3.1234", u"1..2.3", u"\uFF11.2.3.4"}) {
    EXPECT_FALSE(IsIPv4Address(bad)) << Show(bad);
  }
  EXPECT_TRUE(IsUsableName(u" nas "));
  EXPECT_FALSE(IsUsableName(u" 192.168.1.2 "));
  EXPECT_FALSE(IsUsableName(u" \t"));
}

TEST(TextValidators, MacAddresses) {
  EXPECT_FALSE(IsUsableMac(u""));
  EXPECT_FALSE(IsUsableMac(u"00:00:00:12:34:56"));
  EXPECT_FALSE(IsUsableMac(u"ff-ff-ff-ff-ff-ff"));
  EXPECT_FALSE(IsUsableMac(u" 00-00-00-aa"));
  EXPECT_TRUE(IsUsableMac(u"00:11:22:33:44:55"));
  EXPECT_TRUE(IsUsableMac(u"   "));  // blanks only: emptiness is tested before the trim

  for (const char16_t* local : {u"a2-b4-c6-d8-e0-f2", u"02:00:00:00:00:01", u"0A:11", u"DA:..",
                                u"FE:1", u"2G"}) {
    EXPECT_TRUE(IsLocallyAdministeredMac(local)) << Show(local);
  }
  for (const char16_t* global : {u"", u"1", u"00:11:22", u"F0:00", u"3C:22", u"G1", u":-:-2"}) {
    EXPECT_FALSE(IsLocallyAdministeredMac(global)) << Show(global);
  }
}

TEST(TextValidators, IsMeaningfulHostName) {
  for (const char16_t* yes : {u"NAS1", u"unknown-device", u"iPhone-Ufficio", u"Casa-PC"}) {
    EXPECT_TRUE(IsMeaningfulHostName(yes)) << Show(yes);
  }
  for (const char16_t* no : {u"", u"  ", u"NAS", u"N-A-S", u"Unknown", u" no host ", u"Sconosciuto",
                             u"192.168.1.4", u"I-Phone", u"Desktop.", u"smart_phone", u"WINDOWS"}) {
    EXPECT_FALSE(IsMeaningfulHostName(no)) << Show(no);
  }
}

TEST(TextValidators, FirstListMatch) {
  EXPECT_EQ(FirstListMatch(u"Tapo C200 Camera", u"C100|C200|C310"), u"C200");
  EXPECT_EQ(FirstListMatch(u"tapo c310", u" | c3 |C310"), u"C3");  // empty words skipped, first wins
  EXPECT_EQ(FirstListMatch(u"Tapo", u"C100|C200"), u"");
  EXPECT_EQ(FirstListMatch(u"x", u""), u"");
}

TEST(NameLists, MergeUniqueList) {
  struct Case {
    const char16_t* list;
    const char16_t* more;
    const char16_t* out;
  } cases[] = {
      {u"A | B", u"b | C | c", u"A | B | C"},
      {u"A | A", u"", u"A | A"},      // repeats already there stay
      {u"", u" x | X | y ", u"x | y"},
      {u" A ", u"a |  | b", u"A | b"},  // empty items skipped
      {u"Sala", u"sala|tv", u"Sala | sala|tv"},  // a bare "|" does not separate
  };
  for (const Case& c : cases) EXPECT_EQ(MergeUniqueList(c.list, c.more), c.out) << Show(c.more);
}

TEST(NameLists, MergeNameIntoList) {
  struct Case {
    const char16_t* list;
    const char16_t* name;
    const char16_t* exclude;
    const char16_t* out;
  } cases[] = {
      {u"", u"192.168.1.5", u"", u""},
      {u" A | B ", u"   ", u"", u"A | B"},
      {u"", u" TV&nbsp;&#160;  Sala ", u"", u"TV Sala"},
      {u"iPhone-Ufficio", u"IPHONE UFFICIO", u"", u"iPhone-Ufficio"},
      {u"TV Sala", u"TV Sala (Cucina)", u"", u"TV Sala (Cucina)"},
      {u"TV Sala (Cucina)", u"TV Sala", u"", u"TV Sala (Cucina)"},
      {u"TV Sala (ab)", u"TV Sala (cd)", u"", u"TV Sala (ab)"},  // equal length: item stays
      {u"A |  | B", u"C", u"", u"A | B | C"},
      {u"A", u"192.168.1.9", u"192.168.1.9", u"A"},
      {u"A", u"Host", u"Host", u"A"},
      {u"A", u"host", u"Host", u"A | host"},  // the exclude text is case-sensitive
      {u"A", u"-._", u"", u"A"},              // empty CompactKey
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MergeNameIntoList(c.list, c.name, c.exclude), c.out) << Show(c.name);
  }
}

TEST(NameLists, MergeNameListsReadsOldSeparatorAndKeepsOldOrder) {
  EXPECT_EQ(MergeNameLists(u"Casa-PC / casa_pc", u"CASA PC", u"192.168.1.20"), u"Casa-PC");
  EXPECT_EQ(MergeNameLists(u"b | 192.168.1.20", u"a / B / c", u"192.168.1.20"), u"b | a | c");
  EXPECT_EQ(MergeNameLists(u"", u"", u""), u"");
}

TEST(NameLists, NormalizeListField) {
  EXPECT_EQ(NormalizeListField(u"#E#a%7Cb | A%7CB"), u"a|b");
  EXPECT_EQ(NormalizeListField(u"x / y / X"), u"x | y");
  EXPECT_EQ(NormalizeListField(u"#E#100%257C%0D%0Ax"), u"100%7C\r\nx");
  EXPECT_EQ(NormalizeListField(u"#E# / a"), u"/ a");  // escaped fields keep " / "
  EXPECT_EQ(NormalizeListField(u"  "), u"");
}

TEST(NameLists, DropTcpPortItems) {
  EXPECT_EQ(DropTcpPortItems(u"TV | Porte TCP: 80, 443 | Cast"), u"TV | Cast");
  EXPECT_EQ(DropTcpPortItems(u" porte tcp: 22 "), u"");
  EXPECT_EQ(DropTcpPortItems(u"Porte TCP 22 |  | x"), u"Porte TCP 22 | x");
  EXPECT_EQ(DropTcpPortItems(u""), u"");
}

TEST(NameLists, RemoveRepeatedSegments) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"Sala | sala", u"Sala"},
      {u"Casa-PC | casa-pc", u"Casa-PC"},
      {u"android | android.lan", u"android | .lan"},
      {u"Casa-PC | casa.lan", u"Casa-PC | .lan"},   // head before the first "-"
      {u"-x | -x.lan", u"-x | .lan"},               // leading "-": the whole item is the head
      {u" solo ", u"solo"},
      {u"", u""},
      {u"a |  | b | A", u"a | b"},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveRepeatedSegments(c.in), c.out) << Show(c.in);
}

}  // namespace
}  // namespace tarvolis

namespace tarvolis {
namespace {

TEST(TextPrimitives, UpperCanLeaveLatin1AndIsThenWrittenAsQuestionMark) {
  // ÿ and µ upper-case to Ÿ (U+0178) and Greek Mu (U+039C); their low bytes must never reach a
  // file as such (0x78 "x", 0x9C).
  const Text key = UpperTrim(u" caff\u00E8 \u00FF\u00B5 ");
  EXPECT_EQ(TextToBytes(key), "CAFF\xC8 ??");
  EXPECT_EQ(BytesToText(TextToBytes(key)), u"CAFF\u00C8 ??");
}

}  // namespace
}  // namespace tarvolis
