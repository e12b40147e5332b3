// The lock screens through the real program: a store seeded from the command line, input
// from a script, the exit status and what the dump shows.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "tests/support/CodeDigest.h"
#include "tests/support/ProgramRunner.h"

using testsupport::digestOf;
using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

bool findLabel(const rapidjson::Value& node, const std::string& text, bool& visible) {
  if (node.HasMember("text") && node["text"].GetString() == text) {
    visible = node["visible"].GetBool();
    return true;
  }
  for (const auto& child : node["children"].GetArray())
    if (findLabel(child, text, visible)) return true;
  return false;
}

class LockProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-lock-XXXXXX";
    mDir = mkdtemp(pattern);
    set("LockActive", "bool", "true");
  }
  void TearDown() override { std::filesystem::remove_all(mDir); }
  void set(const std::string& key, const std::string& type, const std::string& value) {
    auto r = runVelmora({"store", "set", "--data-dir", mDir, key, type, value});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  testsupport::ProgramResult lock(const std::string& script) {
    writeFile(mDir + "/script.txt", script);
    return runVelmora({"lock", "--headless", "--data-dir", mDir, "--now", "2027-02-03T09:41", "--lang", "en",
                       "--script", mDir + "/script.txt"});
  }
  std::string mDir;
};

const char* kPattern12369 =
    "wait 0.2\n"
    "down 135 800\nwait 0.05\nmove 360 800\nwait 0.05\nmove 585 800\nwait 0.05\n"
    "move 585 575\nwait 0.05\nmove 585 350\nwait 0.05\nup 585 350\nwait 0.2\n";

TEST_F(LockProgramTest, TheStoredPatternUnlocks) {
  set("KeyStyleLock", "int", "0");
  auto [salt, digest] = digestOf("123690000");
  set("KeyPatternSalt", "string", salt);
  set("KeyPatternDigest", "string", digest);
  auto r = lock(kPattern12369);
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(LockProgramTest, AnEarlierFormPatternUnlocks) {
  const int nodes[9] = {1, 2, 3, 6, 9, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) set("KeyPosLock" + std::to_string(i), "int", std::to_string(nodes[i]));
  auto r = lock(kPattern12369);
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(LockProgramTest, AWrongPatternKeepsItRunningAndSaysSo) {
  auto [salt, digest] = digestOf("123698000");
  set("KeyPatternSalt", "string", salt);
  set("KeyPatternDigest", "string", digest);
  auto r = lock(std::string(kPattern12369) + "dump " + mDir + "/dump.json\n");
  EXPECT_EQ(r.status, 2) << r.err;
  rapidjson::Document dump;
  dump.Parse(readFile(mDir + "/dump.json").c_str());
  ASSERT_TRUE(dump.IsObject());
  bool visible = false;
  ASSERT_TRUE(findLabel(dump, "Wrong password!", visible));
  EXPECT_TRUE(visible);
}

TEST_F(LockProgramTest, WithoutAPatternATapUnlocks) {
  auto r = lock("wait 0.2\ntap 600 1000\nwait 0.2\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

// Swipe the clock page away to the right, then type on the keypad.
std::string keypadScript(const std::vector<std::pair<int, int>>& keys) {
  std::string script = "wait 0.6\ndrag 100 600 600 600 12\nwait 0.6\n";
  for (auto [x, y] : keys) script += "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return script + "wait 0.2\n";
}

TEST_F(LockProgramTest, TheStoredPasscodeUnlocksAfterTheSwipe) {
  set("KeyStyleLock", "int", "1");
  auto [salt, digest] = digestOf("0129");  // the keys showing 1, 2, 3, 0
  set("KeyPinSalt", "string", salt);
  set("KeyPinDigest", "string", digest);
  auto r = lock(keypadScript({{160, 820}, {360, 820}, {560, 820}, {360, 220}}));
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(LockProgramTest, AWrongPasscodeVibratesAndSaysSo) {
  set("KeyStyleLock", "int", "1");
  auto [salt, digest] = digestOf("0129");
  set("KeyPinSalt", "string", salt);
  set("KeyPinDigest", "string", digest);
  auto r = lock(keypadScript({{160, 820}, {360, 820}, {560, 820}, {560, 420}}) + "dump " + mDir + "/dump.json\n");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.out.find("host: HomeLockActivity.callVibrate()"), std::string::npos) << r.out;
  rapidjson::Document dump;
  dump.Parse(readFile(mDir + "/dump.json").c_str());
  ASSERT_TRUE(dump.IsObject());
  bool visible = false;
  ASSERT_TRUE(findLabel(dump, "Wrong password!", visible));
  EXPECT_TRUE(visible);
}

TEST_F(LockProgramTest, AnEarlierFormPasscodeUnlocks) {
  set("KeyStyleLock", "int", "1");
  const int keys[4] = {0, 1, 2, 9};
  for (int i = 0; i < 4; ++i) set("number_pin" + std::to_string(i), "int", std::to_string(keys[i]));
  auto r = lock(keypadScript({{160, 820}, {360, 820}, {560, 820}, {360, 220}}));
  EXPECT_EQ(r.status, 0) << r.err;
}

// ---- the screen off and on again

// On the eve of the lunar New Year (6 February 2027) at 23:50, the screen goes off for three
// hours: back on, both styles show the new day at once, before any frame has passed.
TEST_F(LockProgramTest, BackFromTheBackgroundAfterHoursShowsTheNewDayAtOnce) {
  auto [salt, digest] = digestOf("0129");
  set("KeyPinSalt", "string", salt);
  set("KeyPinDigest", "string", digest);
  for (const char* style : {"0", "1"}) {
    SCOPED_TRACE(std::string("style ") + style);
    set("KeyStyleLock", "int", style);
    writeFile(mDir + "/script.txt", "wait 0.6\ndump " + mDir + "/eve.json\nbackground\nwait 10800\nforeground\ndump " +
                                        mDir + "/after.json\n");
    auto r = runVelmora({"lock", "--headless", "--data-dir", mDir, "--now", "2027-02-05T23:50", "--lang", "vi",
                         "--script", mDir + "/script.txt"});
    EXPECT_EQ(r.status, 2) << r.err;
    rapidjson::Document eve, after;
    eve.Parse(readFile(mDir + "/eve.json").c_str());
    after.Parse(readFile(mDir + "/after.json").c_str());
    ASSERT_TRUE(eve.IsObject());
    ASSERT_TRUE(after.IsObject());
    bool visible = false;
    for (const char* text : {"23:50", "05 Tháng 2, 2027", "29/12/2026 Âm Lịch", "Hôm nay là 30 Tết."})
      EXPECT_TRUE(findLabel(eve, text, visible)) << text;
    for (const char* text :
         {"02:50", "06 Tháng 2, 2027", "1/1/2027 Âm Lịch", "Hôm nay là mùng 1 Tết.\nChúc mừng năm mới."})
      EXPECT_TRUE(findLabel(after, text, visible)) << text;
    EXPECT_FALSE(findLabel(after, "23:50", visible));
  }
}

// A pattern half drawn when the screen goes off is dropped: the rest of it drawn afterwards
// opens nothing and says nothing, and the whole pattern drawn anew opens.
TEST_F(LockProgramTest, APatternHalfDrawnIsForgottenInTheBackground) {
  set("KeyStyleLock", "int", "0");
  set("KeyPatternSalt", "string", digestOf("123690000").first);
  set("KeyPatternDigest", "string", digestOf("123690000").second);
  const std::string half = "wait 0.2\ndown 135 800\nwait 0.05\nmove 360 800\nwait 0.05\nmove 585 800\nwait 0.05\n";
  const std::string rest = "move 585 575\nwait 0.05\nmove 585 350\nwait 0.05\nup 585 350\nwait 0.2\n";
  auto r = lock(half + "background\nwait 60\nforeground\nwait 0.1\n" + rest + "dump " + mDir + "/dump.json\n");
  EXPECT_EQ(r.status, 2) << "still locked: " << r.err;
  rapidjson::Document dump;
  dump.Parse(readFile(mDir + "/dump.json").c_str());
  ASSERT_TRUE(dump.IsObject());
  bool visible = true;
  if (findLabel(dump, "Wrong password!", visible)) {
    EXPECT_FALSE(visible) << "nothing was checked";
  }
  r = lock(half + "background\nwait 60\nforeground\nwait 0.1\n" + kPattern12369);
  EXPECT_EQ(r.status, 0) << r.err;
}

// Keys typed before the screen went off are forgotten: four keys afterwards are a whole code.
TEST_F(LockProgramTest, KeysTypedBeforeTheBackgroundAreForgotten) {
  set("KeyStyleLock", "int", "1");
  auto [salt, digest] = digestOf("0129");
  set("KeyPinSalt", "string", salt);
  set("KeyPinDigest", "string", digest);
  std::string script = keypadScript({{160, 820}, {360, 820}});
  script += "background\nwait 60\nforeground\nwait 0.1\n";
  for (auto [x, y] : std::vector<std::pair<int, int>>{{160, 820}, {360, 820}, {560, 820}, {360, 220}})
    script += "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  auto r = lock(script + "wait 0.2\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(LockProgramTest, TheLockSwitchedOffEndsAtOnce) {
  set("LockActive", "bool", "false");
  auto r = lock("wait 5\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
