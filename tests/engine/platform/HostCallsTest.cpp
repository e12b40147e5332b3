/*
 * Checks the registry through which the engine calls static methods of its host by class, method
 * and signature. A test registers a callable, looks it up into a HostMethodInfo and calls through
 * that; the fixture records the calls and the log lines, so a test can tell a call made from a
 * call skipped. The registry is a single shared instance, so it is emptied before and after each
 * fixture test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/HostCalls.h"

namespace {

using eng::HostArg;
using eng::HostCalls;
using eng::HostMethodInfo;

constexpr const char* kApp = "AppActivity";
constexpr const char* kLock = "HomeLockActivity";
// The JNI form of a method that takes one string and returns nothing.
constexpr const char* kString = "(Ljava/lang/String;)V";

class HostCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostCalls::getInstance()->unregisterAll();
    eng::setLogSink([this](const std::string& line) { mLog.push_back(line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture and has to go before the fixture does.
    eng::setLogSink(nullptr);
    HostCalls::getInstance()->unregisterAll();
  }
  // Registers a method that records each call's arguments.
  void offer(const char* className, const char* method, const char* signature) {
    // The callback keeps the method pointer and not a copy of the text, so callers must pass a
    // string that outlives the registration; the tests pass literals.
    HostCalls::getInstance()->registerStaticMethod(className, method, signature,
                                                   [this, method](const std::vector<HostArg>& args) {
                                                     std::string call = method;
                                                     // Arguments are joined with one space in front of
                                                     // each, so an empty string shows up as two spaces in
                                                     // a row.
                                                     for (const auto& arg : args)
                                                       call += " " + HostCalls::argToString(arg);
                                                     mCalls.push_back(call);
                                                   });
  }
  bool find(HostMethodInfo& info, const char* className, const char* method, const char* sig) {
    return HostCalls::getInstance()->getStaticMethodInfo(info, className, method, sig);
  }

  std::vector<std::string> mLog;
  std::vector<std::string> mCalls;
};

TEST_F(HostCallsTest, AFoundMethodIsCalledWithItsArguments) {
  offer(kApp, "share", kString);
  offer(kApp, "setActive", "(I)V");
  offer(kApp, "rate", "()V");
  offer(kApp, "report", "(ILjava/lang/String;I)V");

  HostMethodInfo info;
  ASSERT_TRUE(find(info, kApp, "share", kString));
  EXPECT_EQ(info.className, kApp);
  EXPECT_EQ(info.methodName, "share");
  EXPECT_EQ(info.signature, kString);
  HostCalls::getInstance()->callStaticVoidMethod(info, {std::string("Try this: it's \"good\"")});
  ASSERT_TRUE(find(info, kApp, "setActive", "(I)V"));
  HostCalls::getInstance()->callStaticVoidMethod(info, {-1});
  ASSERT_TRUE(find(info, kApp, "rate", "()V"));
  HostCalls::getInstance()->callStaticVoidMethod(info);
  ASSERT_TRUE(find(info, kApp, "report", "(ILjava/lang/String;I)V"));
  HostCalls::getInstance()->callStaticVoidMethod(info, {1, std::string(""), 2});

  // In "report 1  2" the double space is the empty second argument, which must be passed on and
  // not dropped.
  EXPECT_EQ(mCalls, (std::vector<std::string>{"share Try this: it's \"good\"", "setActive -1", "rate", "report 1  2"}));
  EXPECT_TRUE(mLog.empty());
}

TEST_F(HostCallsTest, AMissingClassMethodOrSignatureIsReportedQuietly) {
  offer(kApp, "callVibrate", "()V");
  struct Case {
    const char* className;
    const char* method;
    const char* signature;
  };
  // All three parts must match, and a null in any of them counts as not found rather than
  // crashing.
  const Case cases[] = {
      {kLock, "callVibrate", "()V"},  // the method lives on the other activity
      {"NoSuchActivity", "callVibrate", "()V"},
      {kApp, "vibrate", "()V"},
      {kApp, "callVibrate", "(I)V"},  // same name, other signature
      {kApp, "callVibrate", "()I"},
      {nullptr, "callVibrate", "()V"},
      {kApp, nullptr, "()V"},
      {kApp, "callVibrate", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className ? c.className : "null") + "." + (c.method ? c.method : "null") +
                 (c.signature ? c.signature : "null"));
    HostMethodInfo info;
    EXPECT_FALSE(find(info, c.className, c.method, c.signature));
    // A failed lookup must leave no callable behind in the info.
    EXPECT_FALSE(info.method);
  }
  EXPECT_TRUE(mLog.empty()) << "the caller decides whether a missing method is news";

  // A stale info from an earlier success does not survive a failed lookup.
  HostMethodInfo info;
  ASSERT_TRUE(find(info, kApp, "callVibrate", "()V"));
  EXPECT_FALSE(find(info, kApp, "vibrate", "()V"));
  // The info was filled by the first lookup and emptied by the second. Calling through it does
  // nothing but log one line.
  HostCalls::getInstance()->callStaticVoidMethod(info);
  EXPECT_TRUE(mCalls.empty());
  EXPECT_EQ(mLog.size(), 1u);
}

TEST_F(HostCallsTest, ArgumentsThatDoNotMatchTheSignatureSkipTheCall) {
  struct Case {
    const char* signature;
    std::vector<HostArg> args;
    bool called;
  };
  // Number, order and type of the arguments all count: the string "1" does not pass for an int.
  // The last rows have signatures that are malformed or outside what can be called, and these are
  // refused even with a fitting number of arguments.
  const std::vector<Case> cases = {
      {kString, {std::string("a")}, true},
      {kString, {1}, false},
      {kString, {}, false},
      {kString, {std::string("a"), std::string("b")}, false},
      {"(I)V", {std::string("1")}, false},
      {"(ILjava/lang/String;)V", {1, std::string("x")}, true},
      {"(ILjava/lang/String;)V", {std::string("x"), 1}, false},
      {"()V", {}, true},
      {"()V", {0}, false},
      {"(Z)V", {1}, false},  // a type this bridge cannot pass
      {"(Ljava/lang/Object;)V", {std::string("x")}, false},
      {"(I)I", {1}, false},  // not a void method
      {"I)V", {1}, false},
      {"(I", {1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.signature) + " with " + std::to_string(c.args.size()) + " args");
    HostCalls::getInstance()->unregisterAll();
    mCalls.clear();
    mLog.clear();
    offer(kApp, "m", c.signature);
    HostMethodInfo info;
    // Even a malformed signature can be registered and found, because lookup compares it as given;
    // it is the call that rejects it.
    ASSERT_TRUE(find(info, kApp, "m", c.signature));
    HostCalls::getInstance()->callStaticVoidMethod(info, c.args);
    EXPECT_EQ(mCalls.size(), c.called ? 1u : 0u);
    // A skipped call leaves exactly one log line, and a call that is made leaves none.
    EXPECT_EQ(mLog.size(), c.called ? 0u : 1u);
  }
}

TEST_F(HostCallsTest, RegisteringAgainReplacesAndUnregisterAllForgets) {
  int first = 0, second = 0;
  auto* calls = HostCalls::getInstance();
  // Both registrations share class, name and signature, so the second must take the place of the
  // first and not run beside it.
  calls->registerStaticMethod(kApp, "rate", "()V", [&](const auto&) { ++first; });
  calls->registerStaticMethod(kApp, "rate", "()V", [&](const auto&) { ++second; });
  HostMethodInfo info;
  ASSERT_TRUE(find(info, kApp, "rate", "()V"));
  calls->callStaticVoidMethod(info);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  calls->unregisterAll();
  EXPECT_FALSE(find(info, kApp, "rate", "()V"));
}

// The host registers from its own thread while the engine looks methods up.
TEST_F(HostCallsTest, RegisteringWhileLookingUpIsSafe) {
  std::atomic<bool> done{false};
  std::thread host([&] {
    // 2000 different names make the registry grow while it is being read.
    for (int i = 0; i < 2000; ++i) {
      HostCalls::getInstance()->registerStaticMethod(kApp, "m" + std::to_string(i), "()V", [](const auto&) {});
    }
    done = true;
  });
  int found = 0;
  // How often "m0" is found depends on timing, so the count is not checked; the loop is there to
  // keep lookups running against the registrations.
  while (!done) {
    HostMethodInfo info;
    if (find(info, kApp, "m0", "()V")) ++found;
  }
  // After the join every registration has finished, so the last name must be found.
  host.join();
  HostMethodInfo info;
  EXPECT_TRUE(find(info, kApp, "m1999", "()V"));
}

// Strings come out without quotes or escapes, and an empty one stays empty.
TEST(HostArgTest, ArgToStringGivesThePlainValue) {
  EXPECT_EQ(HostCalls::argToString(HostArg{42}), "42");
  EXPECT_EQ(HostCalls::argToString(HostArg{-7}), "-7");
  EXPECT_EQ(HostCalls::argToString(HostArg{std::string("/tmp/a b.jpg")}), "/tmp/a b.jpg");
  EXPECT_EQ(HostCalls::argToString(HostArg{std::string()}), "");
}

}  // namespace
