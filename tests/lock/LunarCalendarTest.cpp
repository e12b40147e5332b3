// The calendar texts of the lock screens: month names, month lengths, the count to the New Year,
// the lunar date with its greeting or countdown, and the refresh of the four labels.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "lock/LunarCalendar.h"
#include "lock/LunarTables.h"
#include "tests/support/EngineFixture.h"

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

sys_days dateOf(int y, int m, int d) {
  return sys_days{year_month_day{std::chrono::year{y}, std::chrono::month{unsigned(m)}, std::chrono::day{unsigned(d)}}};
}

struct Ymd {
  int y, m, d;  // m is 1..12
};

Ymd split(sys_days date) {
  year_month_day ymd{date};
  return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

std::string text(const Ymd& date) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.y, date.m, date.d);
  return buf;
}

std::string greeting(int d) { return "Hôm nay là mùng " + std::to_string(d) + " Tết.\nChúc mừng năm mới."; }
std::string countdown(int n) { return "Còn " + std::to_string(n) + " ngày nữa là Tết."; }
const std::string kEve = "Hôm nay là 30 Tết.";

std::tm makeTm(int y, int m, int d, int hour = 12, int minute = 0) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = hour;
  t.tm_min = minute;
  return t;
}

// ---------------------------------------------------------------------------------------------
// Month names and language

TEST(LunarCalendarTest, MonthNamesOfBothLanguages) {
  const LunarCalendar::MonthNames vietnamese = {"Tháng 1", "Tháng 2", "Tháng 3", "Tháng 4",  "Tháng 5",  "Tháng 6",
                                                "Tháng 7", "Tháng 8", "Tháng 9", "Tháng 10", "Tháng 11", "Tháng 12"};
  const LunarCalendar::MonthNames english = {"January", "Fabruary", "March",     "April",    "May",      "June",
                                             "July",    "August",   "September", "Octorber", "November", "December"};
  EXPECT_EQ(LunarCalendar::initMonth(0), vietnamese);
  EXPECT_EQ(LunarCalendar::initMonth(1), english);
  // Only 0 picks Vietnamese; nothing reads outside the table.
  EXPECT_EQ(LunarCalendar::initMonth(2), english);
  EXPECT_EQ(LunarCalendar::initMonth(-1), english);
}

TEST(LunarCalendarTest, LanguageOfDeviceCode) {
  const struct {
    const char* code;
    int language;
  } rows[] = {{"vi", 0}, {"vn", 0}, {"en", 1}, {"", 1}, {"fr", 1}, {"v", 1}, {"vie", 1}};
  for (const auto& row : rows) EXPECT_EQ(LunarCalendar::languageOf(row.code), row.language) << '"' << row.code << '"';
}

// ---------------------------------------------------------------------------------------------
// Month lengths and the count to the New Year

TEST(LunarCalendarTest, DayOfMonth) {
  const struct {
    int month0, year, days;
  } rows[] = {
      {0, 2015, 31},  {1, 2015, 28},  {1, 2016, 29},  {1, 2014, 28}, {2, 2015, 31}, {3, 2015, 30},
      {4, 2015, 31},  {5, 2015, 30},  {6, 2015, 31},  {7, 2015, 31}, {8, 2015, 30}, {9, 2015, 31},
      {10, 2015, 30}, {11, 2015, 31}, {1, 2100, 28},  {1, 2000, 29}, {1, 2096, 29},  // the century rule
      {-1, 2016, 0},  {12, 2016, 0},  {100, 2016, 0},
  };
  for (const auto& row : rows)
    EXPECT_EQ(LunarCalendar::getDayOfMonth(row.month0, row.year), row.days)
        << "month0 " << row.month0 << " of " << row.year;
}

TEST(LunarCalendarTest, CountToLunar) {
  const struct {
    Ymd date;
    int k;
    int days;
  } rows[] = {
      {{2015, 1, 5}, 0, 45},     // January towards 19 February
      {{2015, 12, 25}, 1, 45},   // December across the turn of the year to 8 February
      {{2015, 12, 31}, 1, 39},   // last day of the year
      {{2033, 11, 22}, 19, 89},  // November, three month turns to 19 February
      {{2015, 2, 18}, 0, 1},     // same month: the eve
      {{2015, 2, 1}, 0, 18},     // same month
      {{2017, 1, 27}, 2, 1},     // same month, a New Year in January
      {{2016, 12, 31}, 2, 28},   // December to a New Year in January
      {{2035, 12, 31}, 21, 28},  // across the turn of 2035 to 2036
      {{2100, 12, 31}, 86, 29},  // the last record, in 2101
      {{2100, 12, 1}, 86, 59},   // December of the last year to January after it
  };
  for (const auto& row : rows)
    EXPECT_EQ(LunarCalendar::countToLunar(row.date.d, row.date.m - 1, row.date.y, row.k), row.days)
        << text(row.date) << " k " << row.k;
}

// The month-by-month count agrees with plain day arithmetic on every day of the 11th and 12th
// lunar months, which are the only ones that count down.
TEST(LunarCalendarTest, CountToLunarMatchesDayArithmetic) {
  for (int k = 0; k < int(std::size(kTetDates)); ++k) {
    sys_days tet = dateOf(LunarCalendar::kFirstYear + k + 1, kTetDates[k].month, kTetDates[k].day);
    for (int before = 1; before <= 100; ++before) {
      Ymd d = split(tet - std::chrono::days{before});
      if (d.y > LunarCalendar::kLastYear) continue;
      ASSERT_EQ(LunarCalendar::countToLunar(d.d, d.m - 1, d.y, k), before) << text(d);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Lunar date and New-Year line of one solar date

struct LunarCase {
  Ymd date;
  std::optional<std::string> lunar;  // nullopt: no lunar text at all
  std::optional<std::string> tet;    // nullopt: the New-Year line is left alone
};

const LunarCase kLunarCases[] = {
    {{2014, 1, 31}, "1/1/2014 Âm Lịch", greeting(1)},
    {{2014, 2, 1}, "2/1/2014 Âm Lịch", greeting(2)},
    {{2014, 2, 3}, "4/1/2014 Âm Lịch", greeting(4)},
    {{2014, 2, 4}, "5/1/2014 Âm Lịch", std::nullopt},
    {{2015, 2, 17}, "29/12/2014 Âm Lịch", countdown(2)},
    {{2015, 2, 18}, "30/12/2014 Âm Lịch", kEve},
    {{2015, 2, 19}, "1/1/2015 Âm Lịch", greeting(1)},
    {{2016, 2, 7}, "29/12/2015 Âm Lịch", kEve},  // a 29-day 12th month still has "30 Tết"
    {{2015, 12, 25}, "15/11/2015 Âm Lịch", countdown(45)},
    {{2015, 12, 24}, "14/11/2015 Âm Lịch", std::nullopt},  // 46 days before
    {{2015, 1, 5}, "15/11/2014 Âm Lịch", countdown(45)},
    {{2035, 12, 31}, "3/12/2035 Âm Lịch", countdown(28)},
    {{2036, 1, 1}, "4/12/2035 Âm Lịch", countdown(27)},
    {{2036, 1, 27}, "30/12/2035 Âm Lịch", kEve},
    {{2036, 1, 28}, "1/1/2036 Âm Lịch", greeting(1)},
    {{2036, 7, 23}, "1/6/2036 Âm Lịch", std::nullopt},  // leap 6th month, shown as 6
    {{2049, 5, 1}, "30/3/2049 Âm Lịch", std::nullopt},  // new moons on the 2nd and the 31st
    {{2049, 5, 2}, "1/4/2049 Âm Lịch", std::nullopt},
    {{2049, 5, 31}, "1/5/2049 Âm Lịch", std::nullopt},
    {{2053, 2, 17}, "29/12/2052 Âm Lịch", kEve},
    {{2053, 2, 18}, "1/1/2053 Âm Lịch", greeting(1)},
    {{2053, 2, 21}, "4/1/2053 Âm Lịch", greeting(4)},
    {{2071, 3, 1}, "30/1/2071 Âm Lịch", std::nullopt},  // the 1st read from February
    {{2100, 2, 8}, "30/12/2099 Âm Lịch", kEve},
    {{2100, 2, 28}, "20/1/2100 Âm Lịch", std::nullopt},
    {{2100, 3, 1}, "21/1/2100 Âm Lịch", std::nullopt},     // 2100 has no 29 February
    {{2100, 12, 31}, "1/12/2100 Âm Lịch", countdown(29)},  // the last record, New Year 2101
    {{2101, 1, 1}, std::nullopt, std::nullopt},
    {{2013, 12, 31}, std::nullopt, std::nullopt},
    {{2014, 1, 30}, "30/12/2013 Âm Lịch", std::nullopt},  // lunar year 2013 has no record
    {{2014, 1, 1}, "1/12/2013 Âm Lịch", std::nullopt},    // new moon on the 1st and the 31st
    {{2014, 10, 23}, "30/9/2014 Âm Lịch", std::nullopt},  // last day before the split
    {{2014, 10, 24}, "1/9/2014 Âm Lịch", std::nullopt},   // leap 9th month, shown as 9
    {{2033, 12, 22}, "1/11/2033 Âm Lịch", std::nullopt},  // leap 11th month, 59 days left
    {{2034, 1, 5}, "15/11/2033 Âm Lịch", countdown(45)},
};

TEST(LunarCalendarTest, ConvertSolar2Lunar) {
  for (const LunarCase& c : kLunarCases) {
    SCOPED_TRACE(text(c.date));
    LunarCalendar::LunarTexts got = LunarCalendar::convertSolar2Lunar(c.date.d, c.date.m - 1, c.date.y);
    EXPECT_EQ(got.hasLunar, c.lunar.has_value());
    if (c.lunar) {
      EXPECT_EQ(got.lunar, *c.lunar);
    }
    EXPECT_EQ(got.hasTet, c.tet.has_value());
    if (c.tet) {
      EXPECT_EQ(got.tet, *c.tet);
    }
  }
}

// Over the whole covered range the New-Year line appears exactly on the first four days of a
// lunar year and on the 45 days before a New Year of the table, found by day arithmetic.
TEST(LunarCalendarTest, NewYearLineOverTheWholeRange) {
  std::vector<sys_days> newYears = {dateOf(2014, 1, 31)};  // begins lunar year 2014
  for (const TetDate& t : kTetDates)
    newYears.push_back(dateOf(int(newYears.size()) + LunarCalendar::kFirstYear, t.month, t.day));

  for (sys_days d = dateOf(LunarCalendar::kFirstYear, 1, 1); d <= dateOf(LunarCalendar::kLastYear, 12, 31);
       d += std::chrono::days{1}) {
    std::optional<std::string> want;
    for (size_t i = 0; i < newYears.size(); ++i) {
      int after = int((d - newYears[i]).count());
      if (after >= 0 && after <= 3) want = greeting(after + 1);
      // The first New Year has no record before it, so nothing counts down to it.
      if (i > 0 && after >= -45 && after <= -1) want = after == -1 ? kEve : countdown(-after);
    }
    Ymd ymd = split(d);
    LunarCalendar::LunarTexts got = LunarCalendar::convertSolar2Lunar(ymd.d, ymd.m - 1, ymd.y);
    ASSERT_TRUE(got.hasLunar) << text(ymd);
    ASSERT_EQ(got.hasTet, want.has_value()) << text(ymd) << " " << got.tet;
    if (want) {
      ASSERT_EQ(got.tet, *want) << text(ymd);
    }
  }
}

TEST(LunarCalendarTest, TimeAndDateTexts) {
  EXPECT_EQ(LunarCalendar::timeText(7, 5), "07:05");
  EXPECT_EQ(LunarCalendar::timeText(0, 0), "00:00");
  EXPECT_EQ(LunarCalendar::timeText(23, 59), "23:59");
  EXPECT_EQ(LunarCalendar::dateText(5, LunarCalendar::initMonth(1), 1, 2016), "05 Fabruary, 2016");
  EXPECT_EQ(LunarCalendar::dateText(5, LunarCalendar::initMonth(0), 0, 2015), "05 Tháng 1, 2015");
  EXPECT_EQ(LunarCalendar::dateText(31, LunarCalendar::initMonth(1), 9, 2035), "31 Octorber, 2035");
}

// ---------------------------------------------------------------------------------------------
// The four labels of a lock screen

class LunarCalendarLabelTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    mLabels.time = makeLabel();
    mLabels.date = makeLabel();
    mLabels.lunar = makeLabel();
    mLabels.tet = makeLabel();
  }

  eng::Label* makeLabel() {
    auto* label = eng::Label::createWithTTF("", "fonts/UTM Duepuntozero_1.ttf", 40);
    scene()->addChild(label);  // the scene keeps it, as a screen's layer would
    return label;
  }

  void refresh(const std::tm& now, int language) {
    LunarCalendar::refresh(now, language, LunarCalendar::initMonth(language), mLabels);
  }

  LunarCalendar::Labels mLabels;
};

TEST_F(LunarCalendarLabelTest, RefreshOnAFreshScreen) {
  const struct {
    std::tm now;
    int language;
    const char *time, *date, *lunar, *tet;
  } rows[] = {
      {makeTm(2016, 2, 5, 7, 5), 1, "07:05", "05 Fabruary, 2016", "", ""},
      {makeTm(2016, 2, 5, 7, 5), 0, "07:05", "05 Tháng 2, 2016", "27/12/2015 Âm Lịch", "Còn 3 ngày nữa là Tết."},
      {makeTm(2015, 1, 5, 0, 0), 0, "00:00", "05 Tháng 1, 2015", "15/11/2014 Âm Lịch", "Còn 45 ngày nữa là Tết."},
      {makeTm(2015, 1, 5, 23, 59), 1, "23:59", "05 January, 2015", "", ""},
      {makeTm(2014, 1, 31, 9, 30), 1, "09:30", "31 January, 2014", "", ""},
      {makeTm(2014, 2, 4, 9, 30), 0, "09:30", "04 Tháng 2, 2014", "5/1/2014 Âm Lịch", ""},
      {makeTm(2036, 1, 1, 10, 0), 0, "10:00", "01 Tháng 1, 2036", "4/12/2035 Âm Lịch", "Còn 27 ngày nữa là Tết."},
      {makeTm(2101, 1, 1, 10, 0), 0, "10:00", "01 Tháng 1, 2101", "", ""},
      {makeTm(2013, 12, 31, 10, 0), 0, "10:00", "31 Tháng 12, 2013", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.date) + " language " + std::to_string(row.language));
    mLabels.lunar->setString("");
    mLabels.tet->setString("");
    refresh(row.now, row.language);
    EXPECT_EQ(mLabels.time->getString(), row.time);
    EXPECT_EQ(mLabels.date->getString(), row.date);
    EXPECT_EQ(mLabels.lunar->getString(), row.lunar);
    EXPECT_EQ(mLabels.tet->getString(), row.tet);
  }
}

// The New-Year line is never cleared by a refresh: a screen that showed greeting 4 yesterday
// still shows it on the 5th day, and a date outside the tables leaves both lunar labels alone.
TEST_F(LunarCalendarLabelTest, RefreshKeepsWhatTheDayBeforeSet) {
  refresh(makeTm(2014, 2, 3, 23, 59), 0);
  EXPECT_EQ(mLabels.lunar->getString(), "4/1/2014 Âm Lịch");
  EXPECT_EQ(mLabels.tet->getString(), greeting(4));
  refresh(makeTm(2014, 2, 4, 0, 0), 0);
  EXPECT_EQ(mLabels.time->getString(), "00:00");
  EXPECT_EQ(mLabels.lunar->getString(), "5/1/2014 Âm Lịch");
  EXPECT_EQ(mLabels.tet->getString(), greeting(4));

  refresh(makeTm(2100, 12, 31, 23, 59), 0);
  EXPECT_EQ(mLabels.tet->getString(), countdown(29));
  refresh(makeTm(2101, 1, 1, 0, 0), 0);
  EXPECT_EQ(mLabels.date->getString(), "01 Tháng 1, 2101");
  EXPECT_EQ(mLabels.lunar->getString(), "1/12/2100 Âm Lịch");
  EXPECT_EQ(mLabels.tet->getString(), countdown(29));

  // The countdown replaces an old greeting as soon as it starts.
  refresh(makeTm(2015, 1, 5, 8, 0), 0);
  EXPECT_EQ(mLabels.tet->getString(), countdown(45));
}

// The refresh forms its texts without going through convertSolar2Lunar; both must say the same
// on every day of the range, with the New-Year line carried over from the day before.
TEST_F(LunarCalendarLabelTest, RefreshAgreesWithConvertOverTheWholeRange) {
  std::string expectedTet;
  for (sys_days d = dateOf(LunarCalendar::kFirstYear, 1, 1); d <= dateOf(LunarCalendar::kLastYear, 12, 31);
       d += std::chrono::days{1}) {
    Ymd ymd = split(d);
    LunarCalendar::LunarTexts texts = LunarCalendar::convertSolar2Lunar(ymd.d, ymd.m - 1, ymd.y);
    if (texts.hasTet) expectedTet = texts.tet;
    refresh(makeTm(ymd.y, ymd.m, ymd.d), 0);
    ASSERT_EQ(mLabels.lunar->getString(), texts.lunar) << text(ymd);
    ASSERT_EQ(mLabels.tet->getString(), expectedTet) << text(ymd);
  }
}

TEST_F(LunarCalendarLabelTest, RefreshLeavesAnUnchangedTextAsItIs) {
  refresh(makeTm(2015, 12, 25, 7, 5), 0);
  unsigned long shapes[4] = {mLabels.time->shapeCount(), mLabels.date->shapeCount(), mLabels.lunar->shapeCount(),
                             mLabels.tet->shapeCount()};
  for (int i = 0; i < 20; ++i) refresh(makeTm(2015, 12, 25, 7, 5), 0);
  EXPECT_EQ(mLabels.time->shapeCount(), shapes[0]);
  EXPECT_EQ(mLabels.date->shapeCount(), shapes[1]);
  EXPECT_EQ(mLabels.lunar->shapeCount(), shapes[2]);
  EXPECT_EQ(mLabels.tet->shapeCount(), shapes[3]);
}

TEST_F(LunarCalendarLabelTest, RefreshWithoutLunarLabels) {
  LunarCalendar::Labels clock{mLabels.time, mLabels.date, nullptr, nullptr};
  LunarCalendar::refresh(makeTm(2014, 1, 31, 6, 7), 0, LunarCalendar::initMonth(0), clock);
  EXPECT_EQ(mLabels.time->getString(), "06:07");
  EXPECT_EQ(mLabels.date->getString(), "31 Tháng 1, 2014");
}

TEST_F(LunarCalendarLabelTest, ApplyLunarSetsOnlyWhatIsFlagged) {
  mLabels.lunar->setString("old lunar");
  mLabels.tet->setString("old tet");

  LunarCalendar::LunarTexts lunarOnly;
  lunarOnly.hasLunar = true;
  lunarOnly.lunar = "5/1/2014 Âm Lịch";
  lunarOnly.tet = "ignored";
  LunarCalendar::applyLunar(lunarOnly, mLabels.lunar, mLabels.tet);
  EXPECT_EQ(mLabels.lunar->getString(), "5/1/2014 Âm Lịch");
  EXPECT_EQ(mLabels.tet->getString(), "old tet");

  LunarCalendar::LunarTexts both = LunarCalendar::convertSolar2Lunar(18, 1, 2015);
  LunarCalendar::applyLunar(both, nullptr, mLabels.tet);
  EXPECT_EQ(mLabels.lunar->getString(), "5/1/2014 Âm Lịch");
  EXPECT_EQ(mLabels.tet->getString(), kEve);
  LunarCalendar::applyLunar(both, mLabels.lunar, nullptr);
  EXPECT_EQ(mLabels.lunar->getString(), "30/12/2014 Âm Lịch");

  LunarCalendar::applyLunar(LunarCalendar::convertSolar2Lunar(1, 0, 2101), mLabels.lunar, mLabels.tet);
  EXPECT_EQ(mLabels.lunar->getString(), "30/12/2014 Âm Lịch");
  EXPECT_EQ(mLabels.tet->getString(), kEve);
}

}  // namespace
