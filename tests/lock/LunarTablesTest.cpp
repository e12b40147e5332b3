// The generated lunar tables, checked against dates the Vietnamese calendar is known to have and
// against their own structure, so that a hand edit of lock/LunarTables.cpp is caught.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "lock/LunarTables.h"

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr int kFirstYear = kLunarFirstYear;
constexpr int kLastYear = kFirstYear + int(std::size(kLunarMonths) / 12) - 1;

// One New-Year record per solar year of the month table.
static_assert(std::size(kLunarMonths) == std::size(kTetDates) * 12);
static_assert(sizeof(LunarMonthInfo) == 4 * sizeof(std::int32_t));
static_assert(sizeof(TetDate) == 2 * sizeof(std::int32_t));

sys_days dateOf(int y, int m, int d) { return sys_days{year_month_day{year{y}, month{unsigned(m)}, day{unsigned(d)}}}; }

std::string text(sys_days date) {
  year_month_day ymd{date};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
  return buf;
}

int monthLength(int y, int month0) {
  year_month_day first{year{y}, month{unsigned(month0 + 1)}, day{1}};
  return int((sys_days{first + std::chrono::months{1}} - sys_days{first}).count());
}

const LunarMonthInfo& recordOf(int y, int month0) { return kLunarMonths[(y - kFirstYear) * 12 + month0]; }

struct LunarDay {
  int day;
  int month;
};

// Reads a solar date through its record: days up to the split belong to the lunar month in force
// on the 1st, the rest to the month that begins inside the solar month.
LunarDay lunarDayOf(sys_days date) {
  year_month_day ymd{date};
  int y = int(ymd.year());
  int month0 = int(unsigned(ymd.month())) - 1;
  int d = int(unsigned(ymd.day()));
  const LunarMonthInfo& r = recordOf(y, month0);
  int split = monthLength(y, month0) - r.daysFromNewMoon;
  if (d > split) return {d - split, r.lunarMonthFromNewMoon};
  if (r.lunarDayOnFirst == 0 && d == 1) {
    // The 1st closes the lunar month of the day before.
    LunarDay before = lunarDayOf(date - std::chrono::days{1});
    return {before.day + 1, before.month};
  }
  return {r.lunarDayOnFirst + d - 1, r.lunarMonthOnFirst};
}

// One lunar month as the tables show it, found by walking every day of the covered range.
struct LunarMonthSpan {
  sys_days start;
  int number;
  int length;  // 0 for a month cut by the range's edges
  bool leap;   // repeats the number of the month before it
};

std::vector<LunarMonthSpan> walkMonths() {
  std::vector<LunarMonthSpan> months;
  sys_days first = dateOf(kFirstYear, 1, 1);
  sys_days last = dateOf(kLastYear, 12, 31);
  LunarDay prev = lunarDayOf(first);
  months.push_back({first, prev.month, 0, false});
  for (sys_days d = first + std::chrono::days{1}; d <= last; d += std::chrono::days{1}) {
    LunarDay cur = lunarDayOf(d);
    bool sameMonth = cur.day == prev.day + 1 && cur.month == prev.month;
    bool nextMonth = cur.day == 1 && (prev.day == 29 || prev.day == 30) &&
                     (cur.month == prev.month % 12 + 1 || cur.month == prev.month);
    EXPECT_TRUE(sameMonth || nextMonth) << text(d) << " reads " << cur.day << "/" << cur.month << " after " << prev.day
                                        << "/" << prev.month;
    if (nextMonth) {
      if (months.size() > 1) months.back().length = prev.day;  // the first one is cut
      months.push_back({d, cur.month, 0, cur.month == prev.month});
    }
    prev = cur;
  }
  return months;
}

TEST(LunarTablesTest, TellingMonthRecords) {
  struct Row {
    int y, m;
    LunarMonthInfo want;
    const char* reading;
  };
  const Row rows[] = {
      {2014, 1, {1, 12, 1, 1}, "new moons on the 1st and on the 31st (New Year)"},
      {2014, 2, {2, 1, 29, 1}, "no new moon in the month"},
      {2014, 10, {8, 9, 8, 9}, "leap 9th month begins on the 24th"},
      {2016, 9, {1, 8, 30, 8}, "new moon on the 1st only"},
      {2020, 5, {9, 4, 9, 4}, "leap 4th month begins on the 23rd"},
      {2033, 11, {10, 10, 9, 11}, "11th month begins on the 22nd"},
      {2033, 12, {10, 11, 10, 11}, "leap 11th month begins on the 22nd"},
      {2035, 12, {2, 11, 3, 12}, "12th month begins on the 29th"},
      {2036, 1, {4, 12, 4, 1}, "New Year on the 28th"},
      {2049, 5, {0, 4, 1, 5}, "new moons on the 2nd and on the 31st: the 1st closes month 3"},
      {2071, 3, {0, 2, 1, 3}, "new moons on the 2nd and on the 31st in a month of New Year 2071"},
      {2100, 2, {23, 12, 20, 1}, "New Year on the 9th of a 28-day February"},
      {2100, 12, {1, 11, 1, 12}, "new moons on the 1st and on the 31st"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.y) + "-" + std::to_string(row.m) + ": " + row.reading);
    const LunarMonthInfo& got = recordOf(row.y, row.m - 1);
    EXPECT_EQ(got.lunarDayOnFirst, row.want.lunarDayOnFirst);
    EXPECT_EQ(got.lunarMonthOnFirst, row.want.lunarMonthOnFirst);
    EXPECT_EQ(got.daysFromNewMoon, row.want.daysFromNewMoon);
    EXPECT_EQ(got.lunarMonthFromNewMoon, row.want.lunarMonthFromNewMoon);
  }
}

// The New Years as published calendars give them. They match the UTC+8 calendar except in 2030
// and 2053, when the new moon falls between 23:00 and midnight in Vietnam.
TEST(LunarTablesTest, NewYearTable) {
  struct Row {
    int year, day, month;
  };
  const Row want[] = {
      {2015, 19, 2}, {2016, 8, 2},  {2017, 28, 1}, {2018, 16, 2}, {2019, 5, 2},  {2020, 25, 1}, {2021, 12, 2},
      {2022, 1, 2},  {2023, 22, 1}, {2024, 10, 2}, {2025, 29, 1}, {2026, 17, 2}, {2027, 6, 2},  {2028, 26, 1},
      {2029, 13, 2}, {2030, 2, 2},  {2031, 23, 1}, {2032, 11, 2}, {2033, 31, 1}, {2034, 19, 2}, {2035, 8, 2},
      {2036, 28, 1}, {2037, 15, 2}, {2038, 4, 2},  {2039, 24, 1}, {2040, 12, 2}, {2041, 1, 2},  {2042, 22, 1},
      {2043, 10, 2}, {2044, 30, 1}, {2045, 17, 2}, {2046, 6, 2},  {2047, 26, 1}, {2048, 14, 2}, {2049, 2, 2},
      {2050, 23, 1}, {2051, 11, 2}, {2052, 1, 2},  {2053, 18, 2}, {2054, 8, 2},  {2055, 28, 1}, {2056, 15, 2},
      {2057, 4, 2},  {2058, 24, 1}, {2059, 12, 2}, {2060, 2, 2},  {2061, 21, 1}, {2062, 9, 2},  {2063, 29, 1},
      {2064, 17, 2}, {2065, 5, 2},  {2066, 26, 1}, {2067, 14, 2}, {2068, 3, 2},  {2069, 23, 1}, {2070, 11, 2},
      {2071, 31, 1}, {2072, 19, 2}, {2073, 7, 2},  {2074, 27, 1}, {2075, 15, 2}, {2076, 5, 2},  {2077, 24, 1},
      {2078, 12, 2}, {2079, 2, 2},  {2080, 22, 1}, {2081, 9, 2},  {2082, 29, 1}, {2083, 17, 2}, {2084, 6, 2},
      {2085, 26, 1}, {2086, 14, 2}, {2087, 3, 2},  {2088, 24, 1}, {2089, 10, 2}, {2090, 30, 1}, {2091, 18, 2},
      {2092, 7, 2},  {2093, 27, 1}, {2094, 15, 2}, {2095, 5, 2},  {2096, 25, 1}, {2097, 12, 2}, {2098, 1, 2},
      {2099, 21, 1}, {2100, 9, 2},
  };
  // Every record but the last (the New Year after the last solar year) is listed.
  ASSERT_EQ(std::size(want) + 1, std::size(kTetDates));
  for (const Row& w : want) {
    size_t k = size_t(w.year - kFirstYear - 1);
    SCOPED_TRACE("New Year " + std::to_string(w.year) + ", k = " + std::to_string(k));
    EXPECT_EQ(kTetDates[k].day, w.day);
    EXPECT_EQ(kTetDates[k].month, w.month);
  }
}

TEST(LunarTablesTest, KnownLunarDates) {
  struct Row {
    int y, m, d;
    int lunarDay, lunarMonth;
  };
  const Row rows[] = {
      {2014, 1, 1, 1, 12},    // a month that another new moon ends on the 31st
      {2014, 1, 30, 30, 12},  // last day of lunar year 2013
      {2014, 1, 31, 1, 1},    {2014, 2, 3, 4, 1},     {2014, 2, 4, 5, 1},
      {2014, 10, 23, 30, 9},  {2014, 10, 24, 1, 9},  // first day of the leap 9th month
      {2015, 2, 18, 30, 12},  {2015, 12, 24, 14, 11}, {2015, 12, 25, 15, 11},
      {2016, 2, 7, 29, 12},  // eve of a New Year after a 29-day 12th month
      {2020, 5, 23, 1, 4},    {2033, 11, 22, 1, 11},  {2033, 12, 22, 1, 11},
      {2034, 1, 5, 15, 11},   {2035, 12, 28, 29, 11}, {2035, 12, 29, 1, 12},
      {2035, 12, 31, 3, 12},  {2036, 1, 1, 4, 12},    {2036, 7, 22, 29, 6},
      {2036, 7, 23, 1, 6},  // leap 6th month
      {2049, 4, 30, 29, 3},   {2049, 5, 1, 30, 3},    {2049, 5, 2, 1, 4},
      {2049, 5, 31, 1, 5},    {2053, 2, 17, 29, 12},  {2053, 2, 18, 1, 1},  // a day before the UTC+8 New Year
      {2071, 3, 1, 30, 1},    {2071, 3, 2, 1, 2},     {2100, 2, 28, 20, 1},
      {2100, 3, 1, 21, 1},  // no 29 February in 2100
      {2100, 12, 30, 30, 11}, {2100, 12, 31, 1, 12},
  };
  for (const Row& row : rows) {
    sys_days date = dateOf(row.y, row.m, row.d);
    SCOPED_TRACE(text(date));
    LunarDay got = lunarDayOf(date);
    EXPECT_EQ(got.day, row.lunarDay);
    EXPECT_EQ(got.month, row.lunarMonth);
  }
}

TEST(LunarTablesTest, RecordsAreWellFormed) {
  for (int y = kFirstYear; y <= kLastYear; ++y) {
    for (int month0 = 0; month0 < 12; ++month0) {
      SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(month0 + 1));
      const LunarMonthInfo& r = recordOf(y, month0);
      int length = monthLength(y, month0);
      EXPECT_GE(r.lunarDayOnFirst, 0);
      EXPECT_LE(r.lunarDayOnFirst, 30);
      EXPECT_GE(r.lunarMonthOnFirst, 1);
      EXPECT_LE(r.lunarMonthOnFirst, 12);
      EXPECT_GE(r.lunarMonthFromNewMoon, 1);
      EXPECT_LE(r.lunarMonthFromNewMoon, 12);
      bool startsInside = r.daysFromNewMoon >= 1 && r.daysFromNewMoon <= length - 1;
      bool none = r.daysFromNewMoon == length + r.lunarDayOnFirst - 1 && r.lunarMonthFromNewMoon == r.lunarMonthOnFirst;
      if (r.lunarDayOnFirst == 0) {
        // A month begins on the 2nd and the next one 29 days later, on the 31st.
        EXPECT_EQ(length, 31);
        EXPECT_EQ(r.daysFromNewMoon, 1);
        EXPECT_NE(r.lunarMonthFromNewMoon, r.lunarMonthOnFirst);
      } else {
        EXPECT_TRUE(startsInside || none) << "daysFromNewMoon " << r.daysFromNewMoon;
      }
    }
  }
}

TEST(LunarTablesTest, MonthsAreContiguousWithSoundLengthsAndLeaps) {
  std::vector<LunarMonthSpan> months = walkMonths();
  ASSERT_FALSE(testing::Test::HasFailure());

  for (size_t i = 1; i + 1 < months.size(); ++i) {
    EXPECT_TRUE(months[i].length == 29 || months[i].length == 30)
        << "month " << months[i].number << " from " << text(months[i].start) << " has " << months[i].length << " days";
  }

  struct Leap {
    int y, m, d, number;
  };
  const Leap wantLeaps[] = {
      {2014, 10, 24, 9}, {2017, 7, 23, 6},   {2020, 5, 23, 4}, {2023, 3, 22, 2}, {2025, 7, 25, 6}, {2028, 6, 23, 5},
      {2031, 4, 21, 3},  {2033, 12, 22, 11}, {2036, 7, 23, 6}, {2039, 6, 22, 5}, {2042, 3, 22, 2}, {2044, 8, 23, 7},
      {2047, 6, 23, 5},  {2050, 4, 21, 3},   {2052, 9, 23, 8}, {2055, 7, 24, 6}, {2058, 5, 22, 4}, {2061, 4, 20, 3},
      {2063, 8, 24, 7},  {2066, 6, 23, 5},   {2069, 5, 21, 4}, {2071, 9, 24, 8}, {2074, 7, 24, 6}, {2077, 5, 22, 4},
      {2080, 4, 20, 3},  {2082, 8, 24, 7},   {2085, 6, 22, 5}, {2088, 5, 21, 4}, {2090, 9, 24, 8}, {2093, 7, 23, 6},
      {2096, 5, 22, 4},  {2099, 3, 22, 2},
  };
  std::vector<const LunarMonthSpan*> leaps;
  for (const LunarMonthSpan& m : months) {
    if (m.leap) leaps.push_back(&m);
  }
  ASSERT_EQ(leaps.size(), std::size(wantLeaps));
  for (size_t i = 0; i < leaps.size(); ++i) {
    const Leap& w = wantLeaps[i];
    EXPECT_EQ(text(leaps[i]->start), text(dateOf(w.y, w.m, w.d)));
    EXPECT_EQ(leaps[i]->number, w.number) << "leap month from " << text(leaps[i]->start);
  }
  // Lunar years of 13 months stand at least two lunar years apart.
  for (size_t i = 1; i < leaps.size(); ++i) {
    EXPECT_GT((leaps[i]->start - leaps[i - 1]->start).count(), 2 * 354)
        << text(leaps[i - 1]->start) << " and " << text(leaps[i]->start);
  }
}

TEST(LunarTablesTest, NewYearTableMatchesMonthTable) {
  std::vector<LunarMonthSpan> months = walkMonths();
  ASSERT_FALSE(testing::Test::HasFailure());

  // Every first day of a (non-leap) month 1 in the month table, in order.
  std::vector<sys_days> newYears;
  for (const LunarMonthSpan& m : months) {
    if (m.number == 1 && !m.leap && m.start != months.front().start) newYears.push_back(m.start);
  }
  // 2014-01-31, then the New Years of the following years; the one after the last solar year
  // lies past the month table.
  ASSERT_EQ(newYears.size(), std::size(kTetDates));
  EXPECT_EQ(text(newYears.front()), "2014-01-31");

  for (size_t k = 0; k < std::size(kTetDates); ++k) {
    int y = kFirstYear + 1 + int(k);
    sys_days tet = dateOf(y, kTetDates[k].month, kTetDates[k].day);
    SCOPED_TRACE("k = " + std::to_string(k) + ", " + text(tet));
    if (k + 1 < std::size(kTetDates)) {
      EXPECT_EQ(text(newYears[k + 1]), text(tet));
    }
    // The twelfth month before it lies in the month table and lasts 29 or 30 days.
    const LunarMonthSpan* twelfth = nullptr;
    for (const LunarMonthSpan& m : months) {
      if (m.start < tet) twelfth = &m;
    }
    ASSERT_NE(twelfth, nullptr);
    EXPECT_EQ(twelfth->number, 12);
    auto gap = (tet - twelfth->start).count();
    EXPECT_TRUE(gap == 29 || gap == 30) << "12th month from " << text(twelfth->start);
  }
}

}  // namespace
