// The background setup through the real program and the sample service: from the menu past
// the eight built-ins to the first downloaded picture, OK, and the lock showing it; then with
// the service stopped, the same data folder browses what it saw from its caches, and a page it
// never saw gives the network toast. A service that drips is left with back; one that writes
// its links with spaces and Vietnamese letters is browsed like any other.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/BgServiceProcess.h"
#include "tests/support/ProgramRunner.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

// The first node matching, depth first.
const rapidjson::Value* find(const rapidjson::Value& node, const std::function<bool(const rapidjson::Value&)>& match) {
  if (match(node)) return &node;
  for (const auto& child : node["children"].GetArray())
    if (const auto* hit = find(child, match)) return hit;
  return nullptr;
}
bool isNamed(const rapidjson::Value& node, const std::string& name) {
  return node.HasMember("name") && node["name"].GetString() == name;
}
std::string fileOf(const rapidjson::Value* node) {
  return node && node->HasMember("file") ? (*node)["file"].GetString() : "";
}
// The text of the toast on screen, "" when none.
std::string toastText(const rapidjson::Value& root) {
  const auto* toast =
      find(root, [](const rapidjson::Value& n) { return std::string(n["kind"].GetString()) == "Toast"; });
  if (!toast) return "";
  const auto* label = find(*toast, [](const rapidjson::Value& n) { return n.HasMember("text"); });
  return label ? (*label)["text"].GetString() : "";
}

class BackgroundProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-bg-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(mDir); }

  // Runs the settings with a script; the menu is up after the first half second.
  testsupport::ProgramResult settings(const std::string& base, const std::string& script) {
    writeFile(mDir + "/s.txt", script);
    return runVelmora({"settings", "--headless", "--data-dir", mDir, "--lang", "en", "--bg-service", base, "--script",
                       mDir + "/s.txt"},
                      {"SDL_AUDIODRIVER=dummy"}, 60);
  }
  rapidjson::Document load(const std::string& name) {
    rapidjson::Document doc;
    doc.Parse(readFile(mDir + "/" + name).c_str());
    EXPECT_FALSE(doc.HasParseError()) << name;
    return doc;
  }
  std::string storedBackground() {
    const auto r = runVelmora({"store", "dump", "--data-dir", mDir});
    const std::string key = "KeyBackground string ";
    const auto at = r.out.find(key);
    if (at == std::string::npos) return "<none>";
    return r.out.substr(at + key.size(), r.out.find('\n', at) - at - key.size());
  }
  static std::string taps(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "tap 360 600\nwait 0.1\n";
    return s;
  }
  // A scripted run paces its frames at the real clock only while a download is in flight, and
  // runs them at once otherwise: this wait lasts until what was asked for has come (or failed),
  // at most ten seconds, and no longer.
  static constexpr const char* kUntilLoaded = "wait 10\n";
  // Taps to the next picture, each waiting for it to come.
  static std::string loadedTaps(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string("tap 360 600\n") + kUntilLoaded;
    return s;
  }
  static constexpr const char* kOpen = "wait 0.5\ntap 360 515\nwait 0.6\n";

  std::string mDir;
};

TEST_F(BackgroundProgramTest, ADownloadedBackgroundIsChosenShownOnTheLockAndBrowsedOfflineFromTheCaches) {
  // The list comes a second late: the spinner is certainly up when the screen is dumped.
  auto service = std::make_unique<testsupport::BgServiceProcess>(
      std::vector<std::string>{"--fault", "slow", "--fault-on", "list", "--delay", "1"});
  ASSERT_GT(service->port(), 0);
  const std::string base = service->base();

  // Past the eight built-ins: page 0 arrives behind the spinner with its first picture.
  auto r = settings(base, std::string(kOpen) + taps(7) + "tap 360 600\nwait 0.02\ndump " + mDir + "/spinner.json\n" +
                              kUntilLoaded + "dump " + mDir + "/first.json\ntap 360 55\nwait 1.5\nquit\n");
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.out.find("host: AppActivity.showAd()"), std::string::npos) << r.out;
  auto spinner = load("spinner.json");
  EXPECT_NE(find(spinner, [](const rapidjson::Value& n) { return std::string(n["kind"].GetString()) == "Progress"; }),
            nullptr);
  auto first = load("first.json");
  const std::string picture = fileOf(find(first, [](const rapidjson::Value& n) { return isNamed(n, "preview"); }));
  EXPECT_EQ(picture.rfind(mDir + "/Tollith/", 0), 0u) << picture;
  EXPECT_TRUE(fs::is_regular_file(picture));
  EXPECT_EQ(storedBackground(), picture);

  // The lock shows it.
  ASSERT_EQ(runVelmora({"store", "set", "--data-dir", mDir, "LockActive", "bool", "true"}).status, 0);
  writeFile(mDir + "/lock.txt", "wait 0.3\ndump " + mDir + "/lock.json\nquit\n");
  r = runVelmora({"lock", "--headless", "--data-dir", mDir, "--lang", "en", "--script", mDir + "/lock.txt"});
  ASSERT_EQ(r.status, 2) << r.err;
  auto lock = load("lock.json");
  EXPECT_EQ(fileOf(find(lock, [](const rapidjson::Value& n) { return isNamed(n, "background"); })), picture);

  // Online once more, through the whole of page 0, so that its pictures are kept.
  r = settings(base, std::string(kOpen) + taps(7) + loadedTaps(10) + "key back\nwait 0.6\nquit\n");
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(service->stop(), 0);
  service.reset();

  // Offline, the same road: page 0 and its pictures from the caches, no toast; page 1 was
  // never fetched.
  r = settings(base, std::string(kOpen) + taps(8) + "dump " + mDir + "/offline-first.json\n" + taps(9) + "dump " +
                         mDir + "/offline-last.json\ntap 360 600\nwait 0.5\ndump " + mDir +
                         "/offline-end.json\nquit\n");
  ASSERT_EQ(r.status, 2) << r.err;
  auto offlineFirst = load("offline-first.json");
  EXPECT_EQ(fileOf(find(offlineFirst, [](const rapidjson::Value& n) { return isNamed(n, "preview"); })), picture);
  auto offlineLast = load("offline-last.json");
  const std::string last = fileOf(find(offlineLast, [](const rapidjson::Value& n) { return isNamed(n, "preview"); }));
  EXPECT_EQ(last.rfind(mDir + "/Tollith/", 0), 0u) << last;
  EXPECT_NE(last, picture);
  EXPECT_EQ(toastText(offlineLast), "");
  auto offlineEnd = load("offline-end.json");
  EXPECT_EQ(toastText(offlineEnd), "No conection network!");
  EXPECT_EQ(fileOf(find(offlineEnd, [](const rapidjson::Value& n) { return isNamed(n, "preview"); })), last);
}

bool hasKind(const rapidjson::Value& root, const char* kind) {
  return find(root, [kind](const rapidjson::Value& n) { return std::string(n["kind"].GetString()) == kind; }) !=
         nullptr;
}

TEST_F(BackgroundProgramTest, BackLeavesTheSpinnerOfADrippingServiceAndASecondBackTheScreen) {
  testsupport::BgServiceProcess service({"--fault", "drip", "--fault-on", "list"});
  ASSERT_GT(service.port(), 0);
  auto r = settings(service.base(), std::string(kOpen) + taps(7) + "tap 360 600\nwait 1\ndump " + mDir +
                                        "/waiting.json\nkey back\nwait 0.1\ndump " + mDir +
                                        "/back.json\nkey back\nwait 0.6\ndump " + mDir + "/menu.json\nquit\n");
  ASSERT_EQ(r.status, 2) << r.err;
  auto waiting = load("waiting.json");
  EXPECT_TRUE(hasKind(waiting, "Progress"));
  auto back = load("back.json");
  EXPECT_FALSE(hasKind(back, "Progress")) << "the spinner gave way";
  EXPECT_EQ(fileOf(find(back, [](const rapidjson::Value& n) { return isNamed(n, "preview"); })), "bg/bg_item5.jpg");
  EXPECT_EQ(toastText(back), "");
  auto menu = load("menu.json");
  EXPECT_EQ(find(menu, [](const rapidjson::Value& n) { return isNamed(n, "preview"); }), nullptr)
      << "the second back left the screen";
}

TEST_F(BackgroundProgramTest, LinksWithSpacesAndVietnameseLettersAreFetched) {
  testsupport::BgServiceProcess service({"--fault", "odd-links"});
  ASSERT_GT(service.port(), 0);
  auto r =
      settings(service.base(), std::string(kOpen) + taps(7) + loadedTaps(1) + "dump " + mDir + "/first.json\nquit\n");
  ASSERT_EQ(r.status, 2) << r.err;
  auto first = load("first.json");
  const std::string picture = fileOf(find(first, [](const rapidjson::Value& n) { return isNamed(n, "preview"); }));
  EXPECT_EQ(picture.rfind(mDir + "/Tollith/", 0), 0u) << picture;
  EXPECT_EQ(toastText(first), "");
}

}  // namespace
