/*
 * Checks how the language code is derived from the four locale variables and how an override takes
 * precedence over them. The fixture saves and clears the variables and the override before each
 * test and puts the variables back afterwards, since the environment belongs to the whole process.
 * Each case sets all four, so nothing leaks from one to the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "engine/platform/Device.h"

namespace {

using eng::Device;

constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      // Only variables that are set get an entry, so TearDown can tell an empty value from a
      // missing one.
      if (const char* value = std::getenv(name)) mSaved[name] = value;
      unsetenv(name);
    }
    Device::clearLanguageOverride();
  }
  void TearDown() override {
    Device::clearLanguageOverride();
    for (const char* name : kVariables) {
      auto saved = mSaved.find(name);
      if (saved != mSaved.end()) {
        setenv(name, saved->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  // Replaces the whole language environment; a missing name is unset.
  void environment(const std::map<std::string, std::string>& values) {
    for (const char* name : kVariables) {
      auto value = values.find(name);
      if (value != values.end()) {
        setenv(name, value->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  std::map<std::string, std::string> mSaved;
};

TEST_F(DeviceTest, LanguageCodeFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* expected;
  };
  // LANGUAGE comes first, then LC_ALL, LC_MESSAGES and LANG. An empty LANGUAGE, or one of colons
  // only, falls through to the next, but LC_ALL=C settles the matter with no language, even with
  // LANG=vi_VN. In ":en_GB:vi" the empty entry is skipped and "en" wins.
  const std::vector<Case> cases = {
      {{}, ""},
      {{{"LANG", "vi_VN.UTF-8"}}, "vi"},
      {{{"LANG", "en_US"}}, "en"},
      {{{"LANG", "C"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LANG", "VI_VN"}}, "vi"},
      {{{"LANG", "sr@latin"}}, "sr"},
      {{{"LANG", "vi"}}, "vi"},
      {{{"LANG", ""}}, ""},
      {{{"LC_MESSAGES", "vi_VN.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "vi"},
      {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "vi_VN"}, {"LANG", "vi_VN"}}, "en"},
      {{{"LC_ALL", "C"}, {"LANG", "vi_VN"}}, ""},
      {{{"LANGUAGE", "vi:en"}, {"LC_ALL", "en_US.UTF-8"}}, "vi"},
      {{{"LANGUAGE", ":en_GB:vi"}, {"LANG", "vi_VN"}}, "en"},
      {{{"LANGUAGE", ""}, {"LANG", "vi_VN"}}, "vi"},
      {{{"LANGUAGE", ":"}, {"LANG", "vi_VN"}}, "vi"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& [name, value] : c.env) trace += name + "=" + value + " ";
    SCOPED_TRACE(trace);
    environment(c.env);
    EXPECT_EQ(Device::getLanguageCode(), c.expected);
  }
}

TEST_F(DeviceTest, AnOverrideWinsUntilCleared) {
  environment({{"LANG", "en_US.UTF-8"}});
  Device::setLanguageOverride("vi");
  EXPECT_EQ(Device::getLanguageCode(), "vi");
  // An override is cut down like a variable: "VI_VN.UTF-8" gives "vi".
  Device::setLanguageOverride("VI_VN.UTF-8");
  EXPECT_EQ(Device::getLanguageCode(), "vi");
  Device::clearLanguageOverride();
  EXPECT_EQ(Device::getLanguageCode(), "en");
}

}  // namespace
