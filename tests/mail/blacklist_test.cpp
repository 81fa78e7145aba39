// The pure parts of the block-list check: line normalising, the list lookup, the day number, and
// the argument checks that end the call before any download.
#include "mail/blacklist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tarvolis::mail {
namespace {

TEST(BlacklistNormalize, MarkBlanksAndCase) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\xEF\xBB\xBFUser@Mail.IT\r", "user@mail.it"},
      {" \t\v\fA@B\r\n", "a@b"},
      {"\xEF\xBB", "\xEF\xBB"},                        // a cut mark is kept
      {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},              // only at the start
      {"\xC3\x89T\xC3\xA9@X", "\xC3\x89t\xC3\xA9@x"},  // bytes above 127 stay
      {"a b@C", "a b@c"},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeMailLine(c.in), c.out) << c.in;
}

TEST(BlacklistLookup, LinesMatchWholeAfterNormalising) {
  const std::string list =
      "\xEF\xBB\xBF# header\r\n;skip@x.it\r\n#also@x.it\r\n  Mixed@Case.IT \r\n\r\n"
      "sub@x.it.evil\r\nlast@x.it";
  struct Case {
    const char* email;
    bool listed;
  } cases[] = {
      {"mixed@case.it", true}, {"last@x.it", true}, {"skip@x.it", false}, {"also@x.it", false},
      {"sub@x.it", false},     {"x.it", false},     {"# header", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListHoldsAddress(list, NormalizeMailLine(c.email)), c.listed) << c.email;
  EXPECT_FALSE(ListHoldsAddress("", "a@b"));
  // The first line carries the mark: it is still an address line.
  EXPECT_TRUE(
      ListHoldsAddress("\xEF\xBB\xBF"
                       "A@B\n",
                       "a@b"));
}

TEST(BlacklistDay, WholeDaysSinceTheEpoch) {
  struct Case {
    int64_t seconds;
    uint32_t day;
  } cases[] = {{0, 0},  {86399, 0},          {86400, 1},
               {-1, 0}, {1798761600, 20819}, {4294967295LL * 86400, 4294967295u}};
  for (const Case& c : cases) EXPECT_EQ(DayNumber(c.seconds), c.day) << c.seconds;
  uint32_t today = email_current_day_native();
  EXPECT_GT(today, 20000u);
  EXPECT_EQ(today, DayNumber(time(nullptr)));
}

TEST(BlacklistArguments, BadArgumentsAnswer255WithoutDownload) {
  // The URL points nowhere reachable (the reserved .invalid domain): only the argument check
  // can answer these.
  const char* kBad = "URL o email blacklist non validi";
  struct Case {
    const char* url;
    const char* email;
  } cases[] = {{"https://list.invalid/black.txt", "   \t"},
               {"https://list.invalid/black.txt", nullptr},
               {"https://list.invalid/black.txt", "\xEF\xBB\xBF\r\n"},
               {"", "a@b.it"},
               {nullptr, "a@b.it"}};
  for (const Case& c : cases) {
    char message[64];
    EXPECT_EQ(email_blacklist_check_native(c.url, c.email, message, sizeof message), 255);
    EXPECT_STREQ(message, kBad);
  }
  // The message is cut to the buffer; size 1 gets only the NUL, size 0 or none gets nothing.
  char cut[8];
  std::memset(cut, 'x', sizeof cut);
  EXPECT_EQ(email_blacklist_check_native("", "a@b.it", cut, 5), 255);
  EXPECT_STREQ(cut, "URL ");
  EXPECT_EQ(cut[5], 'x');
  std::memset(cut, 'x', sizeof cut);
  EXPECT_EQ(email_blacklist_check_native("", "a@b.it", cut, 1), 255);
  EXPECT_EQ(cut[0], '\0');
  EXPECT_EQ(cut[1], 'x');
  std::memset(cut, 'x', sizeof cut);
  EXPECT_EQ(email_blacklist_check_native("", "a@b.it", cut, 0), 255);
  EXPECT_EQ(email_blacklist_check_native("", "a@b.it", cut, -3), 255);
  EXPECT_EQ(cut[0], 'x');
  EXPECT_EQ(email_blacklist_check_native("", "a@b.it", nullptr, 64), 255);
}

}  // namespace
}  // namespace tarvolis::mail
