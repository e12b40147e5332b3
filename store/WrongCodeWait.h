#pragma once
// Slows guessing down: one count of wrong codes in a row for the whole program (the pattern
// lock, the keypad and the settings' proofs of the old code), and the wait it imposes before
// the next code is taken. The count and the time of the last wrong code are kept in the store,
// flushed with every wrong code, so leaving and coming back does not end a wait. It fails
// closed: a damaged count or time, or a store that cannot be read, means a wait runs; a wrong
// code that cannot be stored still starts its wait here; a clock set back before the last wrong
// code makes the wait count from now, whole.
class WrongCodeWait {
 public:
  // A damaged count reads as this many wrong codes: a wait now, and after every further one.
  static constexpr int kDamagedCount = 10;
  // The count stops growing here (the wait is at its longest long before).
  static constexpr int kMaxCount = 1000000;
  static constexpr long long kMaxWaitSeconds = 24 * 60 * 60;

  static WrongCodeWait* getInstance();
  // Forgets what is held in memory (tests that start a new store).
  static void resetInstance();

  // Seconds to wait after the count-th wrong code in a row: none for 1..4, 30 s for 5 and for
  // every one from 10 to 29, then 30 s doubled for every further ten (60 s from 30, 120 s from
  // 40, ...), at most a day.
  static long long waitSecondsAfter(int count);

  // Reads the stored count and time; a screen that takes codes calls it as its layer is built.
  void load();
  // One wrong code: counted, stored and flushed; its wait (if any) starts now.
  void recordWrong();
  // The right code: the count starts afresh.
  void recordRight();

  // Whole seconds left of the running wait, rounded up; 0 when codes are taken.
  int secondsLeft();
  bool isWaiting() { return secondsLeft() > 0; }
  // Seconds until secondsLeft() next changes (a countdown shows the next number then); a
  // still screen sleeps until then. Very long when no wait runs (a wrong code is input, which
  // wakes the loop anyway).
  double secondsToNextChange();
  int count() const { return mCount; }

 private:
  WrongCodeWait() = default;
  // Writes the count and the time and flushes; a failed flush leaves mUnsaved set, so that the
  // next load keeps the stricter of memory and store.
  void save();
  long long waitEndMillis() const;

  int mCount = 0;
  long long mLastWrongMs = 0;
  bool mLoaded = false;
  bool mUnsaved = false;
};
