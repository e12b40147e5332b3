// The store killed (SIGKILL) at random moments while it flushes, again and again: every time
// it reopens at one of the flushed states, whole, never torn and never behind a flush that had
// been reported done.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"

namespace {

using eng::UserDefault;
namespace fs = std::filesystem;

constexpr int kRounds = 200;
constexpr std::size_t kLargeValue = 256 * 1024;

// The large value of flush number n: different in every flush and at every offset.
std::string largeValue(int n) {
  std::string value(kLargeValue, ' ');
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = char('a' + (i * 7 + std::size_t(n)) % 26);
  return value;
}

// Flushes numbered states for ever, reporting each one done on the pipe.
[[noreturn]] void flushForEver(int report) {
  eng::setLogSink([](const std::string&) {});
  UserDefault* store = UserDefault::getInstance();
  for (int n = store->getIntegerForKey("n", 0) + 1;; ++n) {
    store->setIntegerForKey("n", n);
    store->setIntegerForKey("twice", 2 * n);
    store->setStringForKey("large", largeValue(n));
    store->setBoolForKey("odd", n % 2 == 1);
    store->setStringForKey("text", "state " + std::to_string(n));
    if (!store->flush()) _exit(3);
    if (write(report, &n, sizeof n) != sizeof n) _exit(4);
  }
}

class StoreKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = std::string(pattern) + "/";
    UserDefault::destroyInstance();
    eng::FileUtils::getInstance()->setWritablePath(mDir);
  }
  void TearDown() override {
    UserDefault::destroyInstance();
    fs::remove_all(mDir);
  }
  std::string mDir;
};

TEST_F(StoreKillTest, AKilledFlushLeavesOneWholeFlushedState) {
  const unsigned seed = unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 12000);
  int reported = 0;  // the last flush the writer said was done
  int midFlush = 0;  // kills that left a transaction to roll back
  for (int round = 0; round < kRounds; ++round) {
    UserDefault::destroyInstance();  // no connection crosses the fork
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeFds[0]);
      flushForEver(pipeFds[1]);
    }
    close(pipeFds[1]);
    // Once the writer has flushed in this round, it is killed at a random moment of the
    // flushes that follow.
    int first = 0;
    const bool started = read(pipeFds[0], &first, sizeof first) == sizeof first;
    if (started) reported = first;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started && WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
    for (int n; read(pipeFds[0], &n, sizeof n) == sizeof n;) reported = n;
    close(pipeFds[0]);
    if (fs::exists(mDir + "settings.db-journal") && fs::file_size(mDir + "settings.db-journal") > 0) ++midFlush;

    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((mDir + "settings.db").c_str(), &db), SQLITE_OK);
      sqlite3_stmt* check = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
      ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
      EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") << "round " << round;
      sqlite3_finalize(check);
      sqlite3_close(db);
    }
    UserDefault* store = UserDefault::getInstance();
    const int n = store->getIntegerForKey("n", 0);
    ASSERT_GE(n, reported) << "round " << round << ": a reported flush was lost";
    ASSERT_LE(n, reported + 1) << "round " << round;
    EXPECT_EQ(store->getIntegerForKey("twice"), 2 * n) << "round " << round;
    EXPECT_EQ(store->getBoolForKey("odd"), n % 2 == 1) << "round " << round;
    EXPECT_EQ(store->getStringForKey("text"), "state " + std::to_string(n)) << "round " << round;
    ASSERT_EQ(store->getStringForKey("large"), largeValue(n)) << "round " << round << ": a torn value";
    EXPECT_TRUE(fs::directory_iterator(mDir) != fs::directory_iterator());
    reported = n;
  }
  EXPECT_GE(reported, kRounds) << "every round flushes at least once";
  EXPECT_GT(midFlush, 0) << "no kill landed inside a flush";
  for (const auto& item : fs::directory_iterator(mDir))
    EXPECT_EQ(item.path().filename().string().find("broken"), std::string::npos) << "the store was given up";
}

}  // namespace
