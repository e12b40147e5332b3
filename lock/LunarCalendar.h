#pragma once
// The calendar texts both lock screens show: the time, the Gregorian date, the Vietnamese
// lunar date and the New-Year greeting or countdown. Two table lookups and at most a short
// loop per refresh; no astronomy at run time (the range of years is that of the tables).
#include <array>
#include <ctime>
#include <iterator>
#include <string>

#include "lock/LunarTables.h"

namespace eng {
class Label;
}

class LunarCalendar {
 public:
  using MonthNames = std::array<std::string, 12>;
  // The solar years the tables cover; outside them no lunar text is produced.
  static constexpr int kFirstYear = kLunarFirstYear;
  static constexpr int kLastYear = kFirstYear + int(std::size(kLunarMonths) / 12) - 1;
  // New-Year records: kTetDates[k] begins lunar year kFirstYear + 1 + k.
  static constexpr int kTetCount = int(std::size(kTetDates));

  // The four labels a lock screen owns, in the order time, date, lunar date, New-Year line.
  struct Labels {
    eng::Label* time = nullptr;
    eng::Label* date = nullptr;
    eng::Label* lunar = nullptr;
    eng::Label* tet = nullptr;
  };

  // What convertSolar2Lunar sets: each text only when its flag is true (a label not set
  // keeps the text it has).
  struct LunarTexts {
    bool hasLunar = false;
    std::string lunar;  // "%d/%d/%d Âm Lịch"
    bool hasTet = false;
    std::string tet;  // greeting, eve or countdown
  };

  // 0 Vietnamese when the code is "vi" or "vn", otherwise 1 English.
  static int languageOf(const std::string& languageCode);
  // The month names of the language: entry month * 2 + language of the constant table.
  static MonthNames initMonth(int language);

  // Length of solar month month0 (0..11) of the Gregorian year; 0 outside 0..11.
  static int getDayOfMonth(int month0, int year);
  // Days from the date to the New Year of kTetDates[tetIndex] (1 on the eve); tetIndex must lie
  // in 0..kTetCount - 1.
  static int countToLunar(int day, int month0, int year, int tetIndex);
  // The lunar texts of a solar date (day 1..31, month0 0..11, full year).
  static LunarTexts convertSolar2Lunar(int day, int month0, int year);

  static std::string timeText(int hour, int minute);                                    // "%02d:%02d"
  static std::string dateText(int day, const MonthNames& names, int month0, int year);  // "%02d %s, %d"

  // The refresh of the four texts for the local time now: time and date always; the lunar
  // texts only in Vietnamese (language 0), and the New-Year line is never cleared.
  static void refresh(const std::tm& now, int language, const MonthNames& names, const Labels& labels);
  // Sets the lunar and New-Year labels from convertSolar2Lunar (either may be null).
  static void applyLunar(const LunarTexts& texts, eng::Label* lunar, eng::Label* tet);
};
