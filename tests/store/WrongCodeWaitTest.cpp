// The count of wrong codes in a row and the wait it imposes: the schedule, the clock rules
// across restarts and a clock set back, and what damage or a store that fails means.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/WallClock.h"
#include "engine/storage/UserDefault.h"
#include "store/CheckedRead.h"
#include "store/WrongCodeWait.h"
#include "tests/support/AppFixture.h"
#include "tests/support/StoreHold.h"

namespace {

constexpr std::time_t kStart = 1800000000;  // a fixed wall-clock second

// Runs with the wall clock fixed at kStart, so waits pass by moving the clock and no test sleeps.
// Time moves in two ways: WallClock::advance adds to the present time, and setClock sets it
// relative to kStart.
class WrongCodeWaitTest : public testsupport::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    eng::WallClock::fix(kStart);
  }
  // Fetched anew at each use, because restart() replaces the instance and a pointer kept from
  // before it would be stale.
  static WrongCodeWait* wait() { return WrongCodeWait::getInstance(); }
  static void wrong(int times) {
    for (int i = 0; i < times; ++i) wait()->recordWrong();
  }
  // The program ends and starts again: only what was flushed is left.
  static void restart() {
    // Both singletons are dropped before load(), so neither the count in memory nor the old store
    // object can supply the answer. The clock is left alone: a setClock just before restart()
    // stands for time passing while the program is off.
    WrongCodeWait::resetInstance();
    eng::UserDefault::destroyInstance();
    wait()->load();
  }
  static void setClock(long long secondsAfterStart) { eng::WallClock::fix(std::time_t(kStart + secondsAfterStart)); }
  // Static, like the other helpers, so the damage lambdas below can call it without capturing the
  // test.
  static eng::UserDefault* store() { return eng::UserDefault::getInstance(); }
};

// The fifth code costs 30 seconds and the sixth to ninth nothing. From the tenth on each code
// waits: 30 seconds up to 29, then doubling at every further ten, so 130 gives 30 * 2^11 = 61440.
// At 140 doubling would give 122880, and the cap of 86400, one day, takes over.
TEST_F(WrongCodeWaitTest, TheWaitAfterTheNthWrongCodeInARow) {
  struct Case {
    int count;
    long long seconds;
  } cases[] = {
      {0, 0},        {1, 0},
      {4, 0},        {5, 30},
      {6, 0},        {9, 0},
      {10, 30},      {11, 30},
      {29, 30},      {30, 60},
      {39, 60},      {40, 120},
      {49, 120},     {50, 240},
      {60, 480},     {70, 960},
      {80, 1920},    {90, 3840},
      {100, 7680},   {110, 15360},
      {120, 30720},  {130, 61440},
      {139, 61440},  {140, 86400},
      {1000, 86400}, {WrongCodeWait::kMaxCount, 86400},
  };
  for (const auto& c : cases) EXPECT_EQ(WrongCodeWait::waitSecondsAfter(c.count), c.seconds) << c.count;
}

TEST_F(WrongCodeWaitTest, FiveWrongCodesWaitThirtySecondsCountingDownAndTheRightOneStartsAfresh) {
  wait()->load();
  wrong(4);
  EXPECT_EQ(wait()->secondsLeft(), 0);
  wrong(1);
  EXPECT_EQ(wait()->count(), 5);
  EXPECT_EQ(wait()->secondsLeft(), 30);
  eng::WallClock::advance(0.2);
  // 29.8 seconds remain, shown as 30. The next step brings the total to 10 seconds and leaves
  // exactly 20.
  EXPECT_EQ(wait()->secondsLeft(), 30);  // whole seconds, rounded up
  eng::WallClock::advance(9.8);
  EXPECT_EQ(wait()->secondsLeft(), 20);
  eng::WallClock::advance(20);
  EXPECT_EQ(wait()->secondsLeft(), 0);
  wrong(1);  // the sixth waits nothing
  EXPECT_EQ(wait()->secondsLeft(), 0);
  wait()->recordRight();
  EXPECT_EQ(wait()->count(), 0);
  // Four codes after the right one cost nothing. Had the count of six been kept, they would have
  // reached ten and a wait of 30 seconds.
  wrong(4);
  EXPECT_EQ(wait()->secondsLeft(), 0);
}

TEST_F(WrongCodeWaitTest, TheCountAndTimeAreStoredWithEachWrongCode) {
  wait()->load();
  wrong(5);
  // Flushed: a fresh connection sees them.
  eng::UserDefault::destroyInstance();
  EXPECT_EQ(store()->getIntegerForKey("KeyWrongCodeCount"), 5);
  // The time is kept as a decimal string of milliseconds, here 1800000000000, which is beyond a
  // 32-bit integer.
  EXPECT_EQ(store()->getStringForKey("KeyWrongCodeTime"), std::to_string(kStart * 1000LL));
  wait()->recordRight();
  eng::UserDefault::destroyInstance();
  // The default of -1 tells a stored zero from a missing key.
  EXPECT_EQ(store()->getIntegerForKey("KeyWrongCodeCount", -1), 0);
}

TEST_F(WrongCodeWaitTest, TheClockAcrossRestarts) {
  struct Case {
    const char* what;
    long long restartAt;  // seconds after the fifth wrong code
    int left;
  } cases[] = {
      {"a restart inside the wait", 12, 18},
      {"a restart after the wait", 31, 0},
      {"the clock set back before the last wrong code", -3600, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the five codes of the previous case would still count, and the next five would
    // reach ten.
    store()->setIntegerForKey("KeyWrongCodeCount", 0);
    store()->flush();
    setClock(0);
    restart();
    wrong(5);
    setClock(c.restartAt);
    restart();
    // Twelve seconds into the wait leaves 30 - 12 = 18. With the clock an hour back the stored
    // time lies in the future, and the wait is whole again.
    EXPECT_EQ(wait()->secondsLeft(), c.left);
    EXPECT_EQ(wait()->count(), 5);
  }
  // Set back, the wait counts from the new now, and a further restart keeps counting from there.
  setClock(-3600 + 10);
  // Follows on from the last case of the table, so that case must stay last. Ten of the 30 seconds
  // have run since the clock was set back. Had the new start not been stored, this load would find
  // the old time still ahead and give 30 again.
  restart();
  EXPECT_EQ(wait()->secondsLeft(), 20);
}

TEST_F(WrongCodeWaitTest, TheClockSetBackDuringAWaitStartsItAgainWhole) {
  wait()->load();
  wrong(5);
  eng::WallClock::advance(25);
  EXPECT_EQ(wait()->secondsLeft(), 5);
  setClock(-600);
  // No load comes between, so secondsLeft() itself has to notice that the clock is now before the
  // start of the wait.
  EXPECT_EQ(wait()->secondsLeft(), 30);
  restart();
  EXPECT_EQ(wait()->secondsLeft(), 30);
}

TEST_F(WrongCodeWaitTest, DamageIsAWaitRunningNeverNone) {
  struct Case {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"count of another type", [] { store()->setStringForKey("KeyWrongCodeCount", "3"); }},
      {"count negative", [] { store()->setIntegerForKey("KeyWrongCodeCount", -2); }},
      {"count beyond bounds", [] { store()->setIntegerForKey("KeyWrongCodeCount", WrongCodeWait::kMaxCount + 1); }},
      {"time not a number", [] { store()->setStringForKey("KeyWrongCodeTime", "soon"); }},
      {"time with a sign", [] { store()->setStringForKey("KeyWrongCodeTime", "-5"); }},
      {"time of another type", [] { store()->setBoolForKey("KeyWrongCodeTime", true); }},
      {"a count without a time", [] { store()->setStringForKey("KeyWrongCodeTime", ""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setClock(0);
    store()->setIntegerForKey("KeyWrongCodeCount", 2);
    // Count 2 with a time 100 seconds past imposes no wait, so the 30 seconds expected below can
    // come from the damage alone.
    store()->setStringForKey("KeyWrongCodeTime", std::to_string((kStart - 100) * 1000LL));
    c.damage();
    store()->flush();
    restart();
    EXPECT_EQ(wait()->secondsLeft(), 30);
    EXPECT_GE(wait()->count(), WrongCodeWait::kDamagedCount);
    // The wait runs out, also across a restart, and the right code ends it.
    setClock(31);
    // The wait begun at the first load must have been stored. If this load met the same damage
    // afresh, it would begin another 30 seconds.
    restart();
    EXPECT_EQ(wait()->secondsLeft(), 0);
    wait()->recordRight();
  }
}

TEST_F(WrongCodeWaitTest, AbsentKeysAreNoWait) {
  wait()->load();
  EXPECT_EQ(wait()->count(), 0);
  EXPECT_EQ(wait()->secondsLeft(), 0);
  EXPECT_TRUE(store()->entries().empty());  // nothing written for nothing
}

TEST_F(WrongCodeWaitTest, AWrongCodeThatCannotBeStoredStillWaits) {
  wait()->load();
  wrong(4);
  {
    testsupport::StoreHold hold;
    ASSERT_TRUE(hold.hold("IMMEDIATE"));  // reads pass, writes are refused
    wrong(1);
    EXPECT_EQ(wait()->secondsLeft(), 30);
    // Loading again (a screen rebuilt) keeps the wait that only memory knows of.
    wait()->load();
    EXPECT_EQ(wait()->secondsLeft(), 30);
  }
  // Once the store takes writes again, the next one stores it.
  eng::WallClock::advance(5);
  // No code is recorded here: load() itself writes the count that was held in memory. The fresh
  // connection then reads 5, where the store had 4 before the hold.
  wait()->load();
  eng::UserDefault::destroyInstance();
  EXPECT_EQ(store()->getIntegerForKey("KeyWrongCodeCount"), 5);
}

TEST_F(WrongCodeWaitTest, AStoreThatCannotBeReadIsAWait) {
  store()->readBool("LockActive");
  testsupport::StoreHold hold;
  // This hold refuses reads as well as writes. The count is then unknown, which must give a wait
  // and not pass for an absent key.
  ASSERT_TRUE(hold.hold("EXCLUSIVE"));
  WrongCodeWait::resetInstance();
  eng::UserDefault::destroyInstance();
  wait()->load();
  EXPECT_EQ(wait()->secondsLeft(), 30);
}

// Damaged covers a value of the wrong type, even one that would convert, such as the string "7"
// read as an integer, and a value outside the range the caller gives. An empty string read as a
// decimal counts as absent.
TEST_F(WrongCodeWaitTest, CheckedReadsTellDamageFromAbsence) {
  using Status = CheckedRead::Status;
  store()->setIntegerForKey("int", 7);
  store()->setIntegerForKey("intHigh", 70);
  store()->setStringForKey("intAsString", "7");
  store()->setBoolForKey("intAsBool", true);
  store()->setStringForKey("dec", "1234567890123");
  store()->setStringForKey("decEmpty", "");
  store()->setStringForKey("decSpace", " 12");
  store()->setStringForKey("decTail", "12x");
  store()->setIntegerForKey("decAsInt", 12);
  struct IntCase {
    const char* key;
    Status status;
  } ints[] = {{"int", Status::Valid},
              {"intHigh", Status::Damaged},
              {"intAsString", Status::Damaged},
              {"intAsBool", Status::Damaged},
              {"missing", Status::Absent}};
  for (const auto& c : ints) EXPECT_EQ(CheckedRead::readInt(c.key, 0, 10).status, c.status) << c.key;
  EXPECT_EQ(CheckedRead::readInt("int", 0, 10).value, 7);
  struct DecCase {
    const char* key;
    Status status;
  } decs[] = {{"dec", Status::Valid},       {"decEmpty", Status::Absent},  {"decSpace", Status::Damaged},
              {"decTail", Status::Damaged}, {"decAsInt", Status::Damaged}, {"missing", Status::Absent}};
  for (const auto& c : decs) EXPECT_EQ(CheckedRead::readDecimal(c.key, 0, 1LL << 50).status, c.status) << c.key;
  EXPECT_EQ(CheckedRead::readDecimal("dec", 0, 1LL << 50).value, 1234567890123LL);
  // The same stored value is valid up to 2^50 and damaged up to 1000, so the verdict depends on
  // the bounds passed in.
  EXPECT_EQ(CheckedRead::readDecimal("dec", 0, 1000).status, Status::Damaged);
}

}  // namespace
