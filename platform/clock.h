// The one clock of the program: 64-bit monotonic milliseconds, sleeping, local date and time
// texts with English month names and the UTC day number; all settable for tests.
//
// Provides: NowMs (steady clock, never 0, no 32-bit wrap), a fake mode in which NowMs returns a
// set value and the local time a set date, and the date/time texts the logs, cards and the
// screenshot name use. Thread-safe. Leaves out: time zones other than the system's, locale
// month names, timers and alarms. SleepMs always sleeps for real, also in fake mode.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tarvolis {

// Milliseconds of a monotonic clock; never 0.
int64_t NowMs();
void SleepMs(int64_t ms);

// A local calendar time.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

LocalTime LocalNow();
// "19 Dec 2026": day with two digits, English three-letter month, four-digit year.
Text LocalDateText(const LocalTime& t);
// "14:05:09".
Text LocalTimeText(const LocalTime& t);
// English month names for 1-12 ("Jan", "January"); empty outside.
Text MonthShortName(int month);
Text MonthLongName(int month);
// Whole days since 1970-01-01 00:00 UTC.
int64_t UtcDayNumber();

// Test hooks. In fake mode NowMs returns the set value (at least 1), LocalNow the set local
// time and UtcDayNumber the set day. UseRealClock leaves fake mode.
void SetFakeClock(int64_t nowMs);
void AdvanceFakeClock(int64_t deltaMs);
void SetFakeLocalTime(const LocalTime& t);
void SetFakeUtcDay(int64_t day);
void UseRealClock();

}  // namespace tarvolis
