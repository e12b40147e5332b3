#include "lock/LunarCalendar.h"

#include <cstdio>

#include "engine/scene/Label.h"
#include "lock/LunarTables.h"
#include "store/Res.h"

namespace {

// Pairs of (Vietnamese, English), entry month * 2 + language. The English spellings are the ones
// the lock screens have always shown.
constexpr const char* kMonthNameTable[24] = {
    "Tháng 1", "January",   "Tháng 2",  "Fabruary", "Tháng 3",  "March",    "Tháng 4",  "April",
    "Tháng 5", "May",       "Tháng 6",  "June",     "Tháng 7",  "July",     "Tháng 8",  "August",
    "Tháng 9", "September", "Tháng 10", "Octorber", "Tháng 11", "November", "Tháng 12", "December",
};

constexpr const char* kLunarFormat = "%d/%d/%d Âm Lịch";
constexpr const char* kGreetingFormat = "Hôm nay là mùng %d Tết.\nChúc mừng năm mới.";
constexpr const char* kEveText = "Hôm nay là 30 Tết.";
constexpr const char* kCountdownFormat = "Còn %d ngày nữa là Tết.";

// The refresh runs 20 times a second, so the texts are formed in buffers on the stack and a
// label is only touched when its text really changes.
constexpr int kTextSize = 96;
using TextBuffer = char[kTextSize];

// The lunar reading of one solar date as plain numbers, before any text is formed.
struct LunarReading {
  bool valid = false;  // false outside the table's years: no lunar text at all
  int day = 0;
  int month = 0;
  int year = 0;
  enum class Tet { None, Greeting, Eve, Countdown } tet = Tet::None;
  int tetValue = 0;  // the lunar day of the greeting, or the days left of the countdown
};

// Lunar day and month of a solar date from its record; false outside the tables.
bool lunarDayAndMonth(int day, int month0, int year, int& lunarDay, int& lunarMonth) {
  // month0 outside 0..11 would read past the table; the broken-down time never gives one.
  if (year < LunarCalendar::kFirstYear || year > LunarCalendar::kLastYear || month0 < 0 || month0 > 11) return false;
  const LunarMonthInfo& r = kLunarMonths[(year - LunarCalendar::kFirstYear) * 12 + month0];
  int split = LunarCalendar::getDayOfMonth(month0, year) - r.daysFromNewMoon;
  if (day > split) {
    lunarDay = day - split;
    lunarMonth = r.lunarMonthFromNewMoon;
  } else if (r.lunarDayOnFirst == 0 && day == 1) {
    // Lunar months begin on the 2nd and again later in this solar month: the 1st is the day
    // after the last day of the solar month before.
    int prevMonth0 = month0 == 0 ? 11 : month0 - 1;
    int prevYear = month0 == 0 ? year - 1 : year;
    if (!lunarDayAndMonth(LunarCalendar::getDayOfMonth(prevMonth0, prevYear), prevMonth0, prevYear, lunarDay,
                          lunarMonth))
      return false;
    ++lunarDay;
  } else {
    lunarDay = r.lunarDayOnFirst + day - 1;
    lunarMonth = r.lunarMonthOnFirst;
  }
  return true;
}

LunarReading readLunar(int day, int month0, int year) {
  LunarReading reading;
  if (!lunarDayAndMonth(day, month0, year, reading.day, reading.month)) return reading;
  // The first solar months of a year may still lie in the 11th or 12th month of the lunar year
  // before.
  reading.year = month0 + 1 < reading.month ? year - 1 : year;
  reading.valid = true;

  if (reading.month == 1 && reading.day >= 1 && reading.day <= 4) {
    reading.tet = LunarReading::Tet::Greeting;
    reading.tetValue = reading.day;
  } else if (reading.month == 11 || reading.month == 12) {
    int k = reading.year - LunarCalendar::kFirstYear;
    if (k >= 0 && k < LunarCalendar::kTetCount) {
      int n = LunarCalendar::countToLunar(day, month0, year, k);
      if (n <= 45) {
        // The eve names the 30th even when the twelfth month has only 29 days.
        reading.tet = n == 1 ? LunarReading::Tet::Eve : LunarReading::Tet::Countdown;
        reading.tetValue = n;
      }
    }
  }
  return reading;
}

void formatLunar(const LunarReading& reading, TextBuffer out) {
  std::snprintf(out, kTextSize, kLunarFormat, reading.day, reading.month, reading.year);
}

// False when the reading sets no New-Year text.
bool formatTet(const LunarReading& reading, TextBuffer out) {
  switch (reading.tet) {
    case LunarReading::Tet::Greeting:
      std::snprintf(out, kTextSize, kGreetingFormat, reading.tetValue);
      return true;
    case LunarReading::Tet::Eve:
      std::snprintf(out, kTextSize, "%s", kEveText);
      return true;
    case LunarReading::Tet::Countdown:
      std::snprintf(out, kTextSize, kCountdownFormat, reading.tetValue);
      return true;
    case LunarReading::Tet::None:
      break;
  }
  return false;
}

void formatTime(int hour, int minute, TextBuffer out) { std::snprintf(out, kTextSize, "%02d:%02d", hour, minute); }

void formatDate(int day, const LunarCalendar::MonthNames& names, int month0, int year, TextBuffer out) {
  const char* name = month0 >= 0 && month0 < 12 ? names[month0].c_str() : "";
  std::snprintf(out, kTextSize, "%02d %s, %d", day, name, year);
}

// Compares before setting so that an unchanged text costs neither a string nor a new layout.
void setIfChanged(eng::Label* label, const char* text) {
  if (label != nullptr && label->getString() != text) label->setString(text);
}

}  // namespace

int LunarCalendar::languageOf(const std::string& languageCode) { return Res::languageIndex(languageCode); }

LunarCalendar::MonthNames LunarCalendar::initMonth(int language) {
  // Only 0 and 1 exist; any other value reads as English rather than leaving the table.
  int column = language == 0 ? 0 : 1;
  MonthNames names;
  for (int month = 0; month < 12; ++month) names[month] = kMonthNameTable[month * 2 + column];
  return names;
}

int LunarCalendar::getDayOfMonth(int month0, int year) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month0 < 0 || month0 > 11) return 0;
  // The century rule matters within the tables: February 2100 has 28 days.
  bool leapYear = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (month0 == 1 && leapYear) return 29;
  return kLengths[month0];
}

// tetIndex must name a record; convertSolar2Lunar checks it before calling. The count is
// meant for dates of the 11th and 12th lunar months, October at the earliest.
int LunarCalendar::countToLunar(int day, int month0, int year, int tetIndex) {
  const TetDate& t = kTetDates[tetIndex];
  if (month0 + 1 == t.month) return t.day - day;
  // Months are numbered past December (January 13, February 14) so the count runs forward
  // through the turn of the year.
  int start = month0 + 1;
  if (start <= 9) start += 12;
  int last = t.month + 12;
  int sum = 0;
  for (int i = start; i <= last; ++i) {
    int m = i > 12 ? i - 12 : i;
    if (i == start)
      sum += getDayOfMonth(m - 1, year) - day + 1;
    else if (i == last)
      sum += t.day - 1;
    else
      sum += getDayOfMonth(m - 1, year);
  }
  return sum;
}

LunarCalendar::LunarTexts LunarCalendar::convertSolar2Lunar(int day, int month0, int year) {
  LunarTexts texts;
  LunarReading reading = readLunar(day, month0, year);
  if (!reading.valid) return texts;
  TextBuffer buffer;
  formatLunar(reading, buffer);
  texts.hasLunar = true;
  texts.lunar = buffer;
  if (formatTet(reading, buffer)) {
    texts.hasTet = true;
    texts.tet = buffer;
  }
  return texts;
}

std::string LunarCalendar::timeText(int hour, int minute) {
  TextBuffer buffer;
  formatTime(hour, minute, buffer);
  return buffer;
}

std::string LunarCalendar::dateText(int day, const MonthNames& names, int month0, int year) {
  TextBuffer buffer;
  formatDate(day, names, month0, year, buffer);
  return buffer;
}

void LunarCalendar::refresh(const std::tm& now, int language, const MonthNames& names, const Labels& labels) {
  TextBuffer buffer;
  formatTime(now.tm_hour, now.tm_min, buffer);
  setIfChanged(labels.time, buffer);
  int year = now.tm_year + 1900;
  formatDate(now.tm_mday, names, now.tm_mon, year, buffer);
  setIfChanged(labels.date, buffer);
  // In English the lunar labels keep the empty text they were created with.
  if (language != 0) return;

  // Same outcome as applyLunar(convertSolar2Lunar(...)), without building the strings.
  LunarReading reading = readLunar(now.tm_mday, now.tm_mon, year);
  if (!reading.valid) return;
  formatLunar(reading, buffer);
  setIfChanged(labels.lunar, buffer);
  // A date with no New-Year text leaves the line as it is: the refresh never clears it.
  if (formatTet(reading, buffer)) setIfChanged(labels.tet, buffer);
}

void LunarCalendar::applyLunar(const LunarTexts& texts, eng::Label* lunar, eng::Label* tet) {
  if (texts.hasLunar && lunar != nullptr) lunar->setString(texts.lunar);
  if (texts.hasTet && tet != nullptr) tet->setString(texts.tet);
}
