/*
 * Checks BgServiceSetting against a real settings store in a new temporary directory. Tables of
 * accepted and refused addresses go straight to checkBaseUrl; the other tests write through
 * setBaseUrl or into the store itself and read back with getBaseUrl and listPageUrl. The store is
 * a singleton, so the fixture destroys it around each test, and a test that wants a reading from
 * the file must flush and then destroy it. Log lines are collected in the fixture, which lets a
 * test see that a bad stored value was reported.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "store/BgServiceSetting.h"

namespace {

class BgServiceSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer; afterwards the
    // string holds the name of the directory made.
    std::string pattern = (std::filesystem::temp_directory_path() / "bgservice-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    mDir = pattern;
    eng::FileUtils::getInstance()->setWritablePath(mDir);
    eng::UserDefault::destroyInstance();
    eng::setLogSink([this](const std::string& line) { mLog.push_back(line); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must go before the fixture does. The store is
    // destroyed before its directory is removed.
    eng::setLogSink(nullptr);
    eng::UserDefault::destroyInstance();
    std::filesystem::remove_all(mDir);
  }
  static std::string stored() { return eng::UserDefault::getInstance()->getStringForKey(BgServiceSetting::kKey); }
  std::string mDir;
  std::vector<std::string> mLog;
};

TEST_F(BgServiceSettingTest, AddressesTakenAndTheirNormalForm) {
  // Only the scheme is lowercased and a lone trailing slash dropped: the host keeps its capitals
  // and an explicit :443 stays. Ports 1 and 65535 are the two ends of the range.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://127.0.0.1:8765", "http://127.0.0.1:8765"},
      {"https://backgrounds.example.org", "https://backgrounds.example.org"},
      {"HTTPS://Media-1.example.org:443/", "https://Media-1.example.org:443"},
      {"http://localhost:1", "http://localhost:1"},
      {"http://[::1]:8765", "http://[::1]:8765"},
      {"http://[2001:db8::7]", "http://[2001:db8::7]"},
      {"http://host:65535", "http://host:65535"},
  };
  for (const auto& [url, normal] : cases) {
    std::string got, error;
    EXPECT_TRUE(BgServiceSetting::checkBaseUrl(url, got, error)) << url << ": " << error;
    EXPECT_EQ(got, normal) << url;
  }
}

TEST_F(BgServiceSettingTest, AnythingButSchemeHostAndPortIsRefused) {
  const std::vector<std::string> refused = {
      "",
      "127.0.0.1:8765",
      "ftp://127.0.0.1",
      "file:///etc/passwd",
      "http://",
      "http://:8765",
      "http://host:",
      "http://host:0",
      "http://host:65536",
      "http://host:99999999999999",
      "http://host:12a",
      "http://host/path",
      "http://host:80/MiniGame",
      "http://host?x=1",
      "http://host#f",
      "http://user:pw@host",
      "http://ho st",
      "http://host\n",
      "http://-host",
      "http://host-.example",
      "http://a..b",
      "http://ho_st",
      "http://256.1.1.1",
      "http://1.2.3",
      "http://[::1",
      "http://[zz::1]",
      "http://[::1]x",
      "http://%68ost",
      "http://" + std::string(300, 'a'),
  };
  for (const std::string& url : refused) {
    std::string normal, error;
    EXPECT_FALSE(BgServiceSetting::checkBaseUrl(url, normal, error)) << url;
    EXPECT_NE(error.find("http or https"), std::string::npos) << url;
    EXPECT_FALSE(BgServiceSetting::setBaseUrl(url, error)) << url;
  }
  EXPECT_EQ(stored(), "");  // nothing refused reached the store
}

TEST_F(BgServiceSettingTest, DefaultThenStoredAndRemembered) {
  EXPECT_EQ(BgServiceSetting::getBaseUrl(), "http://127.0.0.1:8765");
  std::string error;
  ASSERT_TRUE(BgServiceSetting::setBaseUrl("HTTP://bg.example.net:8080/", error)) << error;
  // A value that is not flushed would be lost with the instance destroyed next.
  ASSERT_TRUE(eng::UserDefault::getInstance()->flush());
  eng::UserDefault::destroyInstance();  // as a new start of the program
  EXPECT_EQ(stored(), "http://bg.example.net:8080");
  EXPECT_EQ(BgServiceSetting::getBaseUrl(), "http://bg.example.net:8080");
  // The path is appended directly to the base, which is why the normal form has no slash at its
  // end.
  EXPECT_EQ(BgServiceSetting::listPageUrl(0),
            "http://bg.example.net:8080/MiniGame/service/lockscreen/getlockscreen?pageindex=0&pagesize=10");
  EXPECT_EQ(BgServiceSetting::listPageUrl(12),
            "http://bg.example.net:8080/MiniGame/service/lockscreen/getlockscreen?pageindex=12&pagesize=10");
}

TEST_F(BgServiceSettingTest, AStoredValueThatIsNoAddressReadsAsTheDefault) {
  // Written by hand (the desktop program's "store set") or by anything else but setBaseUrl.
  eng::UserDefault::getInstance()->setStringForKey(BgServiceSetting::kKey, "http://evil/x?y=");
  EXPECT_EQ(BgServiceSetting::getBaseUrl(), "http://127.0.0.1:8765");
  EXPECT_EQ(BgServiceSetting::listPageUrl(1),
            "http://127.0.0.1:8765/MiniGame/service/lockscreen/getlockscreen?pageindex=1&pagesize=10");
  // Falling back to the default leaves a log line.
  EXPECT_FALSE(mLog.empty());
}

}  // namespace
