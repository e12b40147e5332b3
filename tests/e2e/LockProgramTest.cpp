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

// Swipe the clock page away to the right, then type on the keypad.
std::string keypadScript(const std::vector<std::pair<int, int>>& keys) {
  std::string script = "wait 0.6\ndrag 100 600 600 600 12\nwait 0.6\n";
  for (auto [x, y] : keys) script += "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return script + "wait 0.2\n";
}

// The keys showing 1, 2, 3 and 0: the passcode 0129 by key index.
const std::vector<std::pair<int, int>> kKeys1230 = {{160, 820}, {360, 820}, {560, 820}, {360, 220}};
// 1, 2, 3 and 6 instead.
const std::vector<std::pair<int, int>> kKeys1236 = {{160, 820}, {360, 820}, {560, 820}, {560, 420}};

struct Stored {
  std::string key, type, value;
};
// A code in the store's current form: its salt and digest under the stem ("Pattern", "Pin").
std::vector<Stored> digestStored(const std::string& stem, const std::string& code) {
  auto [salt, digest] = digestOf(code);
  return {{"Key" + stem + "Salt", "string", salt}, {"Key" + stem + "Digest", "string", digest}};
}
// A code in the earlier form: one number a key, in the clear.
std::vector<Stored> earlierStored(const std::string& stem, const std::vector<int>& numbers) {
  std::vector<Stored> stored;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    stored.push_back({stem + std::to_string(i), "int", std::to_string(numbers[i])});
  return stored;
}

// What the lock does with what the user enters: it opens (the program ends with 0), or it stays
// (ended by the script, 2) and says "Wrong password!", the passcode keypad vibrating as well.
struct CodeCase {
  const char* name;
  std::vector<Stored> stored;  // besides the lock switched on
  std::string script;
  bool opens;
  bool vibrates;  // a wrong passcode vibrates; checked where true
};

class LockCodeProgramTest : public LockProgramTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(LockCodeProgramTest, OpensOnlyOnTheStoredCode) {
  const CodeCase& c = GetParam();
  for (const Stored& s : c.stored) set(s.key, s.type, s.value);
  auto r = lock(c.script + (c.opens ? "" : "dump " + mDir + "/dump.json\n"));
  if (c.opens) {
    EXPECT_EQ(r.status, 0) << r.err;
    return;
  }
  EXPECT_EQ(r.status, 2) << "opened on a wrong code: " << r.err;
  if (c.vibrates) {
    EXPECT_NE(r.out.find("host: HomeLockActivity.callVibrate()"), std::string::npos) << r.out;
  }
  rapidjson::Document dump;
  dump.Parse(readFile(mDir + "/dump.json").c_str());
  ASSERT_TRUE(dump.IsObject());
  bool visible = false;
  ASSERT_TRUE(findLabel(dump, "Wrong password!", visible));
  EXPECT_TRUE(visible);
}

std::vector<Stored> operator+(std::vector<Stored> a, const std::vector<Stored>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const Stored kPatternStyle{"KeyStyleLock", "int", "0"};
const Stored kPhoneStyle{"KeyStyleLock", "int", "1"};

INSTANTIATE_TEST_SUITE_P(
    Codes, LockCodeProgramTest,
    ::testing::Values(
        CodeCase{"TheStoredPatternUnlocks", std::vector<Stored>{kPatternStyle} + digestStored("Pattern", "123690000"),
                 kPattern12369, true, false},
        CodeCase{"AnEarlierFormPatternUnlocks", earlierStored("KeyPosLock", {1, 2, 3, 6, 9, 0, 0, 0, 0}), kPattern12369,
                 true, false},
        CodeCase{"AWrongPatternKeepsItRunningAndSaysSo", digestStored("Pattern", "123698000"), kPattern12369, false,
                 false},
        CodeCase{"WithoutAPatternATapUnlocks", {}, "wait 0.2\ntap 600 1000\nwait 0.2\n", true, false},
        CodeCase{"TheStoredPasscodeUnlocksAfterTheSwipe",
                 std::vector<Stored>{kPhoneStyle} + digestStored("Pin", "0129"), keypadScript(kKeys1230), true, false},
        CodeCase{"AWrongPasscodeVibratesAndSaysSo", std::vector<Stored>{kPhoneStyle} + digestStored("Pin", "0129"),
                 keypadScript(kKeys1236), false, true},
        CodeCase{"AnEarlierFormPasscodeUnlocks",
                 std::vector<Stored>{kPhoneStyle} + earlierStored("number_pin", {0, 1, 2, 9}), keypadScript(kKeys1230),
                 true, false}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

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
  for (auto [x, y] : kKeys1230) script += "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  auto r = lock(script + "wait 0.2\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(LockProgramTest, TheLockSwitchedOffEndsAtOnce) {
  set("LockActive", "bool", "false");
  auto r = lock("wait 5\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
