// The photo picker through the real program: a picked picture is copied into the host's photo
// folder, and the lock screen shows that copy as a disc even after the original is gone; copies
// that nothing stores do not pile up in that folder.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

// The first node of kind, in depth-first order.
const rapidjson::Value* findKind(const rapidjson::Value& node, const std::string& kind) {
  if (node["kind"].GetString() == kind) return &node;
  for (const auto& child : node["children"].GetArray())
    if (const auto* hit = findKind(child, kind)) return hit;
  return nullptr;
}

class PickerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-pick-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(mDir); }
  std::vector<std::string> copies() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(mDir) / "DesiredSubfolderName", ec), end; !ec && it != end;
         it.increment(ec))
      out.push_back(it->path().string());
    return out;
  }
  std::string stored(const std::string& key) const {
    const auto r = runVelmora({"store", "dump", "--data-dir", mDir});
    const auto at = r.out.find(key + " string ");
    if (at == std::string::npos) return "<none>";
    const auto from = at + key.size() + 8;
    return r.out.substr(from, r.out.find('\n', at) - from);
  }
  std::string mDir;
};

// The menu, the Pattern row, then "Upload your photo".
constexpr const char* kOpenPhotos = "wait 0.5\ntap 360 645\nwait 0.6\ntap 360 1025\nwait 0.6\n";

TEST_F(PickerProgramTest, APickedPhotoIsCopiedAndShownAsADiscOnTheLock) {
  const std::string original = mDir + "/holiday.jpg";
  fs::copy_file(std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg", original);
  // Slot 4, picked and stored with OK.
  writeFile(mDir + "/pick.txt",
            std::string(kOpenPhotos) + "tap 360 575\npick " + original + "\nwait 0.2\ntap 360 100\nwait 0.5\nquit\n");
  auto r = runVelmora({"settings", "--headless", "--data-dir", mDir, "--lang", "en", "--script", mDir + "/pick.txt"});
  ASSERT_EQ(r.status, 2) << r.err;

  ASSERT_EQ(copies().size(), 1u);
  const std::string copy = copies()[0];
  EXPECT_EQ(stored("KeyItemLock4"), copy);
  EXPECT_EQ(readFile(copy), readFile(original));
  fs::remove(original);  // the lock keeps working on its own copy

  for (const auto& [key, type, value] : std::vector<std::array<std::string, 3>>{
           {"LockActive", "bool", "true"}, {"KeyStyleLock", "int", "0"}, {"KeyItemLock4", "string", copy}}) {
    auto set = runVelmora({"store", "set", "--data-dir", mDir, key, type, value});
    ASSERT_EQ(set.status, 0) << set.err;
  }
  writeFile(mDir + "/dump.txt", "wait 0.3\ndump " + mDir + "/lock.json\nquit\n");
  r = runVelmora({"lock", "--headless", "--data-dir", mDir, "--lang", "en", "--script", mDir + "/dump.txt"});
  ASSERT_EQ(r.status, 2) << r.err;

  rapidjson::Document doc;
  doc.Parse(readFile(mDir + "/lock.json").c_str());
  ASSERT_FALSE(doc.HasParseError());
  // The node that shows the copy has the photo look: a disc cut from that very file.
  const rapidjson::Value* shown = nullptr;
  std::function<void(const rapidjson::Value&)> visit = [&](const rapidjson::Value& node) {
    if (std::string(node["kind"].GetString()) == "NodeLock" && node.HasMember("file") &&
        node["file"].GetString() == copy)
      shown = &node;
    for (const auto& child : node["children"].GetArray()) visit(child);
  };
  visit(doc);
  ASSERT_NE(shown, nullptr);
  const rapidjson::Value* disc = findKind(*shown, "ClippingNode");
  ASSERT_NE(disc, nullptr);
  const rapidjson::Value* photo = findKind(*disc, "Sprite");
  ASSERT_NE(photo, nullptr);
  ASSERT_TRUE(photo->HasMember("file"));
  EXPECT_EQ(std::string((*photo)["file"].GetString()), copy);
}

TEST_F(PickerProgramTest, OnlyTheCopiesThatAreStoredStay) {
  const std::string original = mDir + "/holiday.jpg";
  fs::copy_file(std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg", original);
  const std::string pick = "pick " + original + "\nwait 0.2\n";
  struct Case {
    const char* name;
    std::string script;
    std::size_t kept;
  };
  const Case cases[] = {
      // The menu asked for no photo: the answer reaches nobody.
      {"nobody asked", "wait 0.5\n" + pick, 0},
      {"left without OK", std::string(kOpenPhotos) + "tap 135 800\n" + pick + "key back\nwait 0.6\n", 0},
      // The first photo of slot 0 is replaced, slot 8 keeps its own.
      {"replaced, then OK",
       std::string(kOpenPhotos) + "tap 135 800\n" + pick + "tap 135 800\n" + pick + "tap 585 350\n" + pick +
           "tap 360 100\nwait 0.5\n",
       2},
      // The background setup's library row, then back.
      {"background left without OK", "wait 0.5\ntap 360 515\nwait 0.6\ntap 360 1050\n" + pick + "key back\nwait 0.6\n",
       2},
      // A Noel picture stored over the photo of slot 0.
      {"a theme over a photo",
       "wait 0.5\ntap 360 645\nwait 0.6\ntap 360 875\nwait 0.6\ntap 120 900\ntap 360 100\nwait 1.6\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(mDir + "/pick.txt", c.script + "quit\n");
    auto r = runVelmora({"settings", "--headless", "--data-dir", mDir, "--lang", "en", "--script", mDir + "/pick.txt"});
    ASSERT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(copies().size(), c.kept);
  }
  const std::vector<std::string> kept = copies();
  EXPECT_EQ(stored("KeyItemLock0"), "noel/noel_icon1.png");
  EXPECT_EQ(kept, std::vector<std::string>{stored("KeyItemLock8")});
}

TEST_F(PickerProgramTest, AnEmptyOrMissingPickCopiesNothing) {
  writeFile(mDir + "/pick.txt", "wait 0.2\npick\npick " + mDir + "/nothing-here.jpg\nwait 0.2\nquit\n");
  auto r = runVelmora({"settings", "--headless", "--data-dir", mDir, "--script", mDir + "/pick.txt"});
  ASSERT_EQ(r.status, 2) << r.err;
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(fs::path(mDir) / "DesiredSubfolderName", ec) || ec);
}

}  // namespace
