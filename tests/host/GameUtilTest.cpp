/*
 * Checks that a GameUtil call ends in one host call with the expected class, name and arguments,
 * or in nothing when the host lacks the method. The fixture registers recording fakes in the
 * shared HostCalls instance and routes log lines into a list. A test first offers the methods it
 * wants, then makes its calls, then reads both records. One table of cases serves the run with
 * every method offered and the run with none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/HostCalls.h"
#include "host/GameUtil.h"

namespace {

// One call as a fake saw it; the class and method names are those the fake was registered under.
struct HostCall {
  std::string className;
  std::string methodName;
  std::vector<eng::HostArg> args;
};

// The signature is in JNI form: "(I)V" takes an int and returns nothing.
struct OfferedMethod {
  const char* className;
  const char* methodName;
  const char* signature;
};

// Everything the two host activities offer to these calls.
const OfferedMethod kHostMethods[] = {
    {"AppActivity", "share", "(Ljava/lang/String;)V"},
    {"AppActivity", "rate", "()V"},
    {"AppActivity", "setActive", "(I)V"},
    {"AppActivity", "showAdBannerBottom", "()V"},
    {"AppActivity", "hideBanner", "()V"},
    {"AppActivity", "showAd", "()V"},
    {"AppActivity", "callVibrate", "()V"},
    {"HomeLockActivity", "callVibrate", "()V"},
};

class GameUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The instance outlives a single test, so fakes left in it would answer the tests that expect
    // no method.
    eng::HostCalls::getInstance()->unregisterAll();
    eng::setLogSink([this](const std::string& line) { mLog.push_back(line); });
  }
  void TearDown() override {
    // The sink and the fakes capture this fixture, so both must go before it is destroyed.
    eng::setLogSink(nullptr);
    eng::HostCalls::getInstance()->unregisterAll();
  }

  void offer(const OfferedMethod& offered) {
    // The fake outlives this call while the argument may be a temporary, so the lambda owns copies
    // of the names.
    std::string className = offered.className;
    std::string methodName = offered.methodName;
    eng::HostCalls::getInstance()->registerStaticMethod(
        offered.className, offered.methodName, offered.signature,
        [this, className, methodName](const std::vector<eng::HostArg>& args) {
          mCalls.push_back({className, methodName, args});
        });
  }
  void offerAll() {
    for (const auto& offered : kHostMethods) offer(offered);
  }

  std::vector<HostCall> mCalls;
  std::vector<std::string> mLog;
};

struct CallCase {
  const char* name;
  std::function<void()> call;
  const char* className;
  const char* methodName;
  std::vector<eng::HostArg> args;
};

// randomAd and showAd expect the same host method, and the two vibrate calls differ only in class.
const std::vector<CallCase>& callCases() {
  static const std::vector<CallCase> cases = {
      {"shareApp", GameUtil::shareApp, "AppActivity", "share", {std::string("Velmora")}},
      {"rate", GameUtil::rate, "AppActivity", "rate", {}},
      {"setActive(true)", [] { GameUtil::setActive(true); }, "AppActivity", "setActive", {1}},
      {"setActive(false)", [] { GameUtil::setActive(false); }, "AppActivity", "setActive", {0}},
      {"showAdBanner", GameUtil::showAdBanner, "AppActivity", "showAdBannerBottom", {}},
      {"hideBanner", GameUtil::hideBanner, "AppActivity", "hideBanner", {}},
      {"randomAd", GameUtil::randomAd, "AppActivity", "showAd", {}},
      {"showAd", GameUtil::showAd, "AppActivity", "showAd", {}},
      {"callVibrate", GameUtil::callVibrate, "AppActivity", "callVibrate", {}},
      {"callVibrateLock", GameUtil::callVibrateLock, "HomeLockActivity", "callVibrate", {}},
  };
  return cases;
}

// The fakes answer only to their exact class, name and signature, so a call that arrives went
// through the right lookup.
TEST_F(GameUtilTest, EachCallReachesItsHostMethodOnce) {
  offerAll();
  for (const CallCase& c : callCases()) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so the count of one below covers this call alone.
    mCalls.clear();
    c.call();
    ASSERT_EQ(1u, mCalls.size());
    EXPECT_EQ(c.className, mCalls[0].className);
    EXPECT_EQ(c.methodName, mCalls[0].methodName);
    EXPECT_EQ(c.args, mCalls[0].args);
  }
  EXPECT_TRUE(mLog.empty());
}

TEST_F(GameUtilTest, MissingHostMethodDoesNothingAndLogsNothing) {
  for (const CallCase& c : callCases()) {
    SCOPED_TRACE(c.name);
    c.call();
  }
  EXPECT_TRUE(mCalls.empty());
  EXPECT_TRUE(mLog.empty());
}

TEST_F(GameUtilTest, OnlyTheMethodOfTheRightClassAndSignatureIsCalled) {
  // The lock activity's vibration must not answer for the settings activity, and a method under
  // another signature is another method.
  offer({"HomeLockActivity", "callVibrate", "()V"});
  offer({"AppActivity", "share", "()V"});
  offer({"AppActivity", "setActive", "(Ljava/lang/String;)V"});
  GameUtil::callVibrate();
  GameUtil::shareApp();
  GameUtil::setActive(true);
  EXPECT_TRUE(mCalls.empty());
  EXPECT_TRUE(mLog.empty());

  // This call does arrive, so the silence above came from the mismatches and not from a broken
  // registration.
  GameUtil::callVibrateLock();
  ASSERT_EQ(1u, mCalls.size());
  EXPECT_EQ("HomeLockActivity", mCalls[0].className);
}

// Any non-zero value arrives as 1: the five inputs give 0, 1, 1, 1, 1.
TEST_F(GameUtilTest, SetActiveSendsOnlyZeroOrOne) {
  offerAll();
  const int values[] = {0, 1, 2, -1, 255};
  for (int value : values) {
    GameUtil::setActive(value);
  }
  // Calls are matched to values by index, so the counts must agree before the loop.
  ASSERT_EQ(std::size(values), mCalls.size());
  for (std::size_t i = 0; i < mCalls.size(); ++i) {
    ASSERT_EQ(1u, mCalls[i].args.size());
    EXPECT_EQ(eng::HostArg(values[i] != 0 ? 1 : 0), mCalls[i].args[0]) << values[i];
  }
}

}  // namespace
