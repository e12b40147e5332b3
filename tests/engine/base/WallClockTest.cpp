/*
 * Checks a clock that can be pinned to a chosen second and moved by hand, or left to follow the
 * system. That setting is static and so shared by the tests: each one calls fix before it
 * advances, and the fixture unfixes the clock afterwards. Fractions given to advance build up
 * until they make a whole second, the smallest step now can show.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/base/WallClock.h"

namespace {

using eng::WallClock;

class WallClockTest : public ::testing::Test {
 protected:
  void TearDown() override { WallClock::unfix(); }
};

// 2023-11-14 22:13:20 UTC
constexpr std::time_t kStart = 1700000000;

TEST_F(WallClockTest, AFixedClockRunsOnWithTheAdvancedTime) {
  WallClock::fix(kStart);
  EXPECT_TRUE(WallClock::isFixed());
  EXPECT_EQ(WallClock::now(), kStart);

  // Frames of 1/60 s add up to whole seconds; none of them alone moves the clock.
  for (int i = 0; i < 59; ++i) WallClock::advance(1.0 / 60);
  EXPECT_EQ(WallClock::now(), kStart);
  // Sixty additions of 1.0 / 60 in doubles may end just under 1, so the last step adds a hair
  // more.
  WallClock::advance(1.0 / 60 + 1e-9);
  EXPECT_EQ(WallClock::now(), kStart + 1);

  WallClock::advance(0.4);
  WallClock::advance(0.4);
  EXPECT_EQ(WallClock::now(), kStart + 1);
  WallClock::advance(0.4);
  EXPECT_EQ(WallClock::now(), kStart + 2);
  WallClock::advance(3600);
  EXPECT_EQ(WallClock::now(), kStart + 3602);
  WallClock::advance(-10);
  EXPECT_EQ(WallClock::now(), kStart + 3602) << "never backwards";
}

TEST_F(WallClockTest, FixingAgainStartsFromTheNewStart) {
  WallClock::fix(kStart);
  WallClock::advance(5.7);
  WallClock::fix(kStart + 100);
  EXPECT_EQ(WallClock::now(), kStart + 100);
}

TEST_F(WallClockTest, AnUnfixedClockIsTheSystemClockAndIgnoresAdvance) {
  WallClock::fix(kStart);
  WallClock::unfix();
  EXPECT_FALSE(WallClock::isFixed());
  WallClock::advance(1e6);
  // Two readings bracket now, since the second may tick over between the calls.
  std::time_t before = std::time(nullptr);
  std::time_t now = WallClock::now();
  EXPECT_GE(now, before);
  EXPECT_LE(now, std::time(nullptr));
  // Advances made while running free are not carried into a later fix.
  WallClock::fix(kStart);
  EXPECT_EQ(WallClock::now(), kStart);
}

TEST_F(WallClockTest, LocalNowBreaksTheTimeDownInTheLocalZone) {
  std::optional<std::string> oldTz;
  // Copied, because setenv may invalidate the pointer getenv returned.
  if (const char* tz = std::getenv("TZ")) oldTz = tz;
  struct Case {
    const char* tz;
    int year, month, day, hour, minute, second, weekday;
  };
  // POSIX zone strings count west of UTC as positive, so ICT-7 is seven hours ahead: 22:13 becomes
  // 05:13.
  const Case cases[] = {
      {"UTC0", 2023, 11, 14, 22, 13, 20, 2}, {"ICT-7", 2023, 11, 15, 5, 13, 20, 3},  // UTC+7: already the next day
  };
  WallClock::fix(kStart);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    setenv("TZ", c.tz, 1);
    tzset();
    std::tm tm = WallClock::localNow();
    EXPECT_EQ(tm.tm_year + 1900, c.year);
    EXPECT_EQ(tm.tm_mon + 1, c.month);
    EXPECT_EQ(tm.tm_mday, c.day);
    EXPECT_EQ(tm.tm_hour, c.hour);
    EXPECT_EQ(tm.tm_min, c.minute);
    EXPECT_EQ(tm.tm_sec, c.second);
    EXPECT_EQ(tm.tm_wday, c.weekday);
  }
  // TZ belongs to the whole process, so later tests would inherit the last case's zone.
  if (oldTz) {
    setenv("TZ", oldTz->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
