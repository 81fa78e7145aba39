#include "base/text.h"

#include <gtest/gtest.h>

namespace tarvolis {
namespace {

TEST(TextCodec, BytesRoundTripOneBytePerCharacter) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  Text t = BytesToText(all);
  ASSERT_EQ(t.size(), 256u);
  EXPECT_EQ(t[0xE0], u'\u00E0');
  EXPECT_EQ(TextToBytes(t), all);
}

TEST(TextCodec, AboveLatin1BecomesQuestionMarkNeverLineBreakOrBar) {
  // U+010A has low byte 0x0A (LF), U+017C low byte 0x7C ("|"), U+010D low byte 0x0D (CR).
  const Text t = u"a\u010Ab\u017Cc\u010D\u0416";
  const std::string bytes = TextToBytes(t);
  EXPECT_EQ(bytes, "a?b?c??");
  EXPECT_EQ(BytesToText(bytes), u"a?b?c??");
}

TEST(TextCodec, Utf8BothWays) {
  const Text t = u"caff\u00E8 \u0416\u03A9 \U0001F600";
  const std::string u8 = TextToUtf8(t);
  EXPECT_EQ(u8, "caff\xC3\xA8 \xD0\x96\xCE\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToText(u8), t);
}

TEST(TextCodec, InvalidUtf8BecomesReplacement) {
  EXPECT_EQ(Utf8ToText("a\xC3"), u"a\uFFFD");
  EXPECT_EQ(Utf8ToText("\xC0\x80"), u"\uFFFD");  // overlong form: one replacement
  EXPECT_EQ(Utf8ToText("\xED\xA0\x80"), u"\uFFFD");
  EXPECT_EQ(TextToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

// Engine buffers: read up to the first zero byte and never past the capacity given, even when the
// engine left no terminator; the coding decides only how the bytes become code units.
TEST(TextCodec, EngineTextStopsAtZeroOrCapacity) {
  const char full[4] = {'a', 'b', 'c', 'd'};                 // no terminator
  const char cut[6] = {'a', 'b', '\0', 'X', 'Y', '\0'};     // text ends at the first zero
  const char accented[] = "caff\xC3\xA8";
  struct Case {
    const char* buffer;
    size_t capacity;
    EngineCoding coding;
    Text expected;
  } const cases[] = {
      {full, sizeof full, EngineCoding::OneBytePerChar, u"abcd"},
      {full, 2, EngineCoding::Utf8, u"ab"},
      {cut, sizeof cut, EngineCoding::OneBytePerChar, u"ab"},
      {accented, sizeof accented, EngineCoding::OneBytePerChar, u"caff\u00C3\u00A8"},
      {accented, sizeof accented, EngineCoding::Utf8, u"caff\u00E8"},
      {accented, 5, EngineCoding::Utf8, u"caff\uFFFD"},  // a sequence cut by the capacity
      {nullptr, 16, EngineCoding::OneBytePerChar, u""},
      {full, 0, EngineCoding::OneBytePerChar, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EngineText(c.buffer, c.capacity, c.coding), c.expected)
        << TextToUtf8(c.expected) << " capacity " << c.capacity;
  }
}

}  // namespace
}  // namespace tarvolis
