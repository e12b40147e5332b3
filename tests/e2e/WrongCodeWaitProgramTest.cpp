// The wait after repeated wrong codes through the real program, in both lock styles and both
// languages: the countdown where the wrong-code message stands, the right code refused during the
// wait and again after a restart inside it, taken once it is over, and a count that starts
// afresh after the right code.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/CodeDigest.h"
#include "tests/support/ProgramRunner.h"

using testsupport::digestOf;
using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

// The first visible label whose text starts with prefix, or "".
std::string visibleLabelStarting(const rapidjson::Value& node, const std::string& prefix) {
  if (node.HasMember("text") && node["visible"].GetBool()) {
    const std::string text = node["text"].GetString();
    if (text.compare(0, prefix.size(), prefix) == 0) return text;
  }
  for (const auto& child : node["children"].GetArray()) {
    // A hidden parent hides its children.
    if (!child["visible"].GetBool()) continue;
    std::string found = visibleLabelStarting(child, prefix);
    if (!found.empty()) return found;
  }
  return "";
}

struct Style {
  const char* name;
  int styleKey;
  std::string wrongCode;  // script lines of one wrong code
  std::string rightCode;  // script lines of the right one
  std::string begin;      // what comes before the first code
};

struct Language {
  const char* code;
  const char* waitPrefix;  // the countdown up to its number
  const char* waitSuffix;
};

// Named in a failure message, instead of the bytes of the case.
void PrintTo(const Style& style, std::ostream* out) { *out << style.name; }
void PrintTo(const Language& language, std::ostream* out) { *out << language.code; }

const Style kPattern{"Pattern", 0, "tap 700 1000\nwait 0.2\n",
                     "down 135 800\nwait 0.05\nmove 360 800\nwait 0.05\nmove 585 800\nwait 0.05\n"
                     "move 585 575\nwait 0.05\nmove 585 350\nwait 0.05\nup 585 350\nwait 0.2\n",
                     "wait 0.2\n"};
// The keys showing 1, 2, 3, 0 are the code; 1, 2, 3, 9 a wrong one. After a wrong code the dots
// shake for 0.35 s, during which keys are not taken.
const Style kPasscode{"Passcode", 1, "tap 160 820\ntap 360 820\ntap 560 820\ntap 560 420\nwait 0.5\n",
                      "tap 160 820\ntap 360 820\ntap 560 820\ntap 360 220\nwait 0.2\n",
                      "wait 0.6\ndrag 100 600 600 600 12\nwait 0.6\n"};
const Language kEnglish{"en", "Try again in ", " seconds"};
const Language kVietnamese{"vi", "Thử lại sau ", " giây"};

class WrongCodeWaitProgramTest : public ::testing::TestWithParam<std::tuple<Style, Language>> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-wait-XXXXXX";
    mDir = mkdtemp(pattern);
    set("LockActive", "bool", "true");
    set("KeyStyleLock", "int", std::to_string(style().styleKey));
    if (style().styleKey == 0) {
      auto [salt, digest] = digestOf("123690000");
      set("KeyPatternSalt", "string", salt);
      set("KeyPatternDigest", "string", digest);
    } else {
      auto [salt, digest] = digestOf("0129");
      set("KeyPinSalt", "string", salt);
      set("KeyPinDigest", "string", digest);
    }
  }
  void TearDown() override { std::filesystem::remove_all(mDir); }
  const Style& style() const { return std::get<0>(GetParam()); }
  const Language& language() const { return std::get<1>(GetParam()); }
  void set(const std::string& key, const std::string& type, const std::string& value) {
    auto r = runVelmora({"store", "set", "--data-dir", mDir, key, type, value});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  testsupport::ProgramResult lock(const std::string& now, const std::string& script) {
    writeFile(mDir + "/script.txt", script);
    return runVelmora({"lock", "--headless", "--data-dir", mDir, "--now", now, "--lang", language().code, "--script",
                       mDir + "/script.txt"});
  }
  std::string dumpLine() const { return "dump " + mDir + "/dump.json\n"; }
  // The seconds the countdown shows in the last dump; 0 when it shows none.
  int shownWait() const {
    rapidjson::Document dump;
    dump.Parse(readFile(mDir + "/dump.json").c_str());
    if (!dump.IsObject()) return -1;
    const std::string text = visibleLabelStarting(dump, language().waitPrefix);
    if (text.empty()) return 0;
    const std::string number = text.substr(std::strlen(language().waitPrefix));
    EXPECT_EQ(number.substr(number.find_first_not_of("0123456789")), language().waitSuffix) << text;
    return std::stoi(number);
  }
  std::string wrongCodes(int n) const {
    std::string script;
    for (int i = 0; i < n; ++i) script += style().wrongCode;
    return script;
  }
  int countOf(const std::string& text, const std::string& what) const {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::string mDir;
};

TEST_P(WrongCodeWaitProgramTest, FiveWrongCodesWaitAndTheWaitOutlastsARestart) {
  // Five wrong codes at about 09:41:40: the countdown, and the right code refused.
  auto r = lock("2027-02-03T09:41",
                "wait 40\n" + style().begin + wrongCodes(4) + dumpLine() + "wait 0.1\n" + std::string("quit\n"));
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(shownWait(), 0) << "four wrong codes wait nothing";
  r = lock("2027-02-03T09:41",
           "wait 40\n" + style().begin + style().wrongCode + dumpLine() + style().rightCode + "wait 1\n" + dumpLine());
  // The earlier run's clock is a few seconds behind this one's last wrong code: counted afresh.
  EXPECT_EQ(r.status, 2) << "the right code is refused during the wait\n" << r.err;
  EXPECT_GE(shownWait(), 28);
  EXPECT_LE(shownWait(), 30);
  if (style().styleKey == 1) {
    // Keys during the wait neither count nor vibrate: only the wrong code itself did.
    EXPECT_EQ(countOf(r.out, "callVibrate"), 1) << r.out;
  }

  // A restart inside the wait (about 15 s after the fifth wrong code) refuses the right code too.
  r = lock("2027-02-03T09:42", style().begin + style().rightCode + dumpLine());
  EXPECT_EQ(r.status, 2) << r.err;
  const int left = shownWait();
  EXPECT_GT(left, 5);
  EXPECT_LT(left, 25);

  // Started during the wait, the program shows it, counts down, and then takes the right code.
  r = lock("2027-02-03T09:42",
           style().begin + "wait " + std::to_string(left + 1) + "\n" + dumpLine() + style().rightCode);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shownWait(), 0) << "the countdown is gone once the wait is over";

  // The right code started the count afresh: four wrong ones and the right one open.
  r = lock("2027-02-03T09:45", style().begin + wrongCodes(4) + style().rightCode);
  EXPECT_EQ(r.status, 0) << r.err;

  auto dump = runVelmora({"store", "dump", "--data-dir", mDir});
  EXPECT_NE(dump.out.find("KeyWrongCodeCount"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("KeyWrongCodeTime"), std::string::npos) << dump.out;
}

INSTANTIATE_TEST_SUITE_P(StylesAndLanguages, WrongCodeWaitProgramTest,
                         ::testing::Combine(::testing::Values(kPattern, kPasscode),
                                            ::testing::Values(kEnglish, kVietnamese)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).code;
                         });

}  // namespace
