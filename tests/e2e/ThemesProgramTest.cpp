// The lock-item themes and the photo screen through the real program: what the settings store
// is what the lock screen then shows on its nine nodes.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ProgramRunner.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

struct ShownNode {
  std::string file;
  bool disc = false;
};

class ThemesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-themes-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(mDir); }

  void settings(const std::string& script) {
    writeFile(mDir + "/s.txt", script);
    auto r = runVelmora({"settings", "--headless", "--data-dir", mDir, "--lang", "en", "--script", mDir + "/s.txt"});
    ASSERT_EQ(r.status, 2) << r.err;
  }
  void set(const std::string& key, const std::string& type, const std::string& value) {
    auto r = runVelmora({"store", "set", "--data-dir", mDir, key, type, value});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The lock's nine nodes in grid order, as the scene dump names them.
  std::vector<ShownNode> lockNodes() {
    writeFile(mDir + "/d.txt", "wait 0.3\ndump " + mDir + "/lock.json\nquit\n");
    auto r = runVelmora({"lock", "--headless", "--data-dir", mDir, "--lang", "en", "--script", mDir + "/d.txt"});
    EXPECT_EQ(r.status, 2) << r.err;
    rapidjson::Document doc;
    doc.Parse(readFile(mDir + "/lock.json").c_str());
    EXPECT_FALSE(doc.HasParseError());
    std::vector<ShownNode> nodes;
    std::function<bool(const rapidjson::Value&, const char*)> has = [&](const rapidjson::Value& n, const char* kind) {
      if (std::string(n["kind"].GetString()) == kind) return true;
      for (const auto& c : n["children"].GetArray())
        if (has(c, kind)) return true;
      return false;
    };
    std::function<void(const rapidjson::Value&)> visit = [&](const rapidjson::Value& n) {
      if (std::string(n["kind"].GetString()) == "NodeLock") {
        nodes.push_back({n.HasMember("file") ? n["file"].GetString() : "", has(n, "ClippingNode")});
        return;
      }
      for (const auto& c : n["children"].GetArray()) visit(c);
    };
    if (!doc.HasParseError()) visit(doc);
    return nodes;
  }
  std::string mDir;
};

const char* kOpenThemes = "wait 0.5\ntap 360 645\nwait 0.6\n";

TEST_F(ThemesProgramTest, NoelTicksFiveTwoSevenUntickTwoFillTheFirstTwoNodes) {
  set("LockActive", "bool", "true");
  set("KeyStyleLock", "int", "0");
  for (int n = 0; n < 9; ++n)
    set("KeyItemLock" + std::to_string(n), "string", "tet/tet_icon" + std::to_string(n + 1) + ".png");
  // Noel is the list's second row; cells 5, 2 and 7 of the grid, then 2 again, then OK.
  settings(std::string(kOpenThemes) +
           "tap 360 875\nwait 0.6\ntap 600 700\ntap 600 900\ntap 360 500\ntap 600 900\ntap 360 100\nwait 1.6\nquit\n");
  const std::vector<ShownNode> nodes = lockNodes();
  ASSERT_EQ(nodes.size(), 9u);
  EXPECT_EQ(nodes[0].file, "noel/noel_icon6.png");
  EXPECT_EQ(nodes[1].file, "noel/noel_icon8.png");
  for (int n = 2; n < 9; ++n)
    EXPECT_EQ(nodes[std::size_t(n)].file, "tet/tet_icon" + std::to_string(n + 1) + ".png") << n;
}

TEST_F(ThemesProgramTest, PhotosPickedForTheCornersShowAsDiscsOnNodesOneAndNine) {
  set("LockActive", "bool", "true");
  set("KeyStyleLock", "int", "0");
  const std::string first = std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg";
  const std::string second = std::string(VELMORA_TEST_DATA) + "/ref_background.png";
  settings(std::string(kOpenThemes) + "tap 360 1025\nwait 0.6\ntap 135 800\npick " + first +
           "\nwait 0.2\ntap 585 350\npick " + second + "\nwait 0.2\ntap 360 100\nwait 0.5\nquit\n");
  const std::vector<ShownNode> nodes = lockNodes();
  ASSERT_EQ(nodes.size(), 9u);
  for (int n : {0, 8}) {
    SCOPED_TRACE(n);
    EXPECT_NE(nodes[std::size_t(n)].file.find("/DesiredSubfolderName/"), std::string::npos)
        << nodes[std::size_t(n)].file;
    EXPECT_TRUE(nodes[std::size_t(n)].disc);
  }
  EXPECT_EQ(readFile(nodes[0].file), readFile(first));
  EXPECT_EQ(readFile(nodes[8].file), readFile(second));
  // The seven slots without a photo were cleared (the lock fills such nodes from the others).
  auto dump = runVelmora({"store", "dump", "--data-dir", mDir});
  for (int n = 1; n < 8; ++n)
    EXPECT_NE(dump.out.find("KeyItemLock" + std::to_string(n) + " string \n"), std::string::npos) << n;
}

}  // namespace
