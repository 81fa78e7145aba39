// The program's clock: steady milliseconds, local date/time texts, UTC day number, fake mode.
#include "platform/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace tarvolis {
namespace {

// Reads time from the system or from set values, and formats calendar fields as text. One flag,
// g_fake, switches NowMs, LocalNow and UtcDayNumber together, and every setter turns it on.
// Setting just the day therefore also freezes NowMs at its stored value, initially 1, and LocalNow
// at its stored date. UseRealClock clears only the flag, so the next setter brings the other
// stored values back.
std::atomic<bool> g_fake{false};
std::atomic<int64_t> g_fakeNow{1};
std::atomic<int64_t> g_fakeDay{0};
// LocalTime has six fields, so a lock keeps a reader from seeing half of a new time; the single
// numbers above are atomics instead.
std::mutex g_fakeLocalMutex;
LocalTime g_fakeLocal;  // under g_fakeLocalMutex

constexpr const char16_t* kMonthShort[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                             u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr const char16_t* kMonthLong[12] = {u"January", u"February", u"March",     u"April",
                                            u"May",     u"June",     u"July",      u"August",
                                            u"September", u"October", u"November", u"December"};

// Always appends exactly two digits, which keeps the texts at fixed positions: 7 gives "07", -3
// gives "00" and 105 gives "05".
void AppendTwoDigits(Text& out, int v) {
  if (v < 0) v = 0;
  v %= 100;
  out.push_back(static_cast<char16_t>(u'0' + v / 10));
  out.push_back(static_cast<char16_t>(u'0' + v % 10));
}

}  // namespace

int64_t NowMs() {
  if (g_fake.load(std::memory_order_relaxed)) return g_fakeNow.load(std::memory_order_relaxed);
  // Offset by one so that the very first millisecond of the steady clock never reads 0.
  auto d = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count() + 1;
}

void SleepMs(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LocalTime LocalNow() {
  if (g_fake.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(g_fakeLocalMutex);
    return g_fakeLocal;
  }
  time_t now = time(nullptr);
  struct tm parts {};
  localtime_r(&now, &parts);
  LocalTime t;
  // struct tm counts years from 1900 and months from 0, while LocalTime holds the full year and
  // months from 1.
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  return t;
}

Text LocalDateText(const LocalTime& t) {
  Text out;
  AppendTwoDigits(out, t.day);
  out += u' ';
  out += MonthShortName(t.month);
  out += u' ';
  Text year;
  int y = t.year < 0 ? 0 : t.year;
  // Digits come out last first, so each goes in at the front. The body runs once even for 0, and
  // the padding then gives "0000"; a year above 9999 keeps all its digits.
  do {
    year.insert(year.begin(), static_cast<char16_t>(u'0' + y % 10));
    y /= 10;
  } while (y > 0);
  while (year.size() < 4) year.insert(year.begin(), u'0');
  return out + year;
}

Text LocalTimeText(const LocalTime& t) {
  Text out;
  AppendTwoDigits(out, t.hour);
  out += u':';
  AppendTwoDigits(out, t.minute);
  out += u':';
  AppendTwoDigits(out, t.second);
  return out;
}

Text MonthShortName(int month) { return month >= 1 && month <= 12 ? kMonthShort[month - 1] : Text(); }
Text MonthLongName(int month) { return month >= 1 && month <= 12 ? kMonthLong[month - 1] : Text(); }

int64_t UtcDayNumber() {
  if (g_fake.load(std::memory_order_relaxed)) return g_fakeDay.load(std::memory_order_relaxed);
  int64_t seconds = static_cast<int64_t>(time(nullptr));
  // Division drops the started day: 86399 seconds is day 0, 86400 is day 1. A negative time,
  // including the -1 of a failed call, counts as day 0.
  return seconds < 0 ? 0 : seconds / 86400;
}

void SetFakeClock(int64_t nowMs) {
  g_fakeNow.store(nowMs < 1 ? 1 : nowMs);
  g_fake.store(true);
}

void AdvanceFakeClock(int64_t deltaMs) {
  // fetch_add returns the value before the addition, so the delta is added again to get the new
  // one. From 5, a delta of -10 gives -5, which is then raised to 1.
  int64_t v = g_fakeNow.fetch_add(deltaMs) + deltaMs;
  if (v < 1) g_fakeNow.store(1);
  g_fake.store(true);
}

void SetFakeLocalTime(const LocalTime& t) {
  {
    std::lock_guard<std::mutex> lock(g_fakeLocalMutex);
    g_fakeLocal = t;
  }
  g_fake.store(true);
}

void SetFakeUtcDay(int64_t day) {
  g_fakeDay.store(day);
  g_fake.store(true);
}

void UseRealClock() { g_fake.store(false); }

}  // namespace tarvolis
