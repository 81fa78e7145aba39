#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace tarvolis {
namespace {

class ClockTest : public testing::Test {
 protected:
  void TearDown() override { UseRealClock(); }
};

TEST_F(ClockTest, RealClockIsMonotonicAndNeverZero) {
  int64_t a = NowMs();
  SleepMs(5);
  int64_t b = NowMs();
  EXPECT_GT(a, 0);
  EXPECT_GE(b - a, 5);
  // 64-bit: no wrap however long the machine has been up.
  static_assert(sizeof(NowMs()) == 8);
}

TEST_F(ClockTest, FakeClockIsSetAndAdvancedButNeverZero) {
  SetFakeClock(5'000'000'000LL);  // beyond any 32-bit tick
  EXPECT_EQ(NowMs(), 5'000'000'000LL);
  AdvanceFakeClock(1500);
  EXPECT_EQ(NowMs(), 5'000'001'500LL);
  SetFakeClock(0);
  EXPECT_EQ(NowMs(), 1);
  AdvanceFakeClock(-10);
  EXPECT_EQ(NowMs(), 1);
  UseRealClock();
  EXPECT_GT(NowMs(), 1);
}

TEST_F(ClockTest, DateAndTimeTexts) {
  struct Case {
    LocalTime t;
    const char16_t* date;
    const char16_t* time;
  } cases[] = {
      {{2026, 12, 19, 14, 5, 9}, u"19 Dec 2026", u"14:05:09"},
      {{2027, 1, 3, 0, 0, 0}, u"03 Jan 2027", u"00:00:00"},
      {{2026, 5, 31, 23, 59, 59}, u"31 May 2026", u"23:59:59"},
      {{999, 9, 1, 7, 8, 9}, u"01 Sep 0999", u"07:08:09"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalDateText(c.t), c.date);
    EXPECT_EQ(LocalTimeText(c.t), c.time);
  }
}

TEST_F(ClockTest, MonthNamesAreEnglish) {
  const char16_t* shortNames[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                  u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(MonthShortName(m), shortNames[m - 1]);
  EXPECT_EQ(MonthLongName(9), u"September");
  EXPECT_EQ(MonthShortName(0), u"");
  EXPECT_EQ(MonthShortName(13), u"");
}

TEST_F(ClockTest, FakeLocalTimeAndDay) {
  SetFakeLocalTime({2026, 12, 19, 14, 5, 9});
  SetFakeUtcDay(20806);
  EXPECT_EQ(LocalDateText(LocalNow()), u"19 Dec 2026");
  EXPECT_EQ(UtcDayNumber(), 20806);
}

TEST_F(ClockTest, RealUtcDayCountsWholeDaysSince1970) {
  int64_t before = static_cast<int64_t>(time(nullptr)) / 86400;
  int64_t day = UtcDayNumber();
  int64_t after = static_cast<int64_t>(time(nullptr)) / 86400;
  EXPECT_GE(day, before);
  EXPECT_LE(day, after);
  LocalTime now = LocalNow();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}

}  // namespace
}  // namespace tarvolis
