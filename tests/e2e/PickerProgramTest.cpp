// The photo picker through the real program: a picked picture is copied into the host's photo
// folder, and the lock screen shows that copy as a disc even after the original is gone.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>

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
  std::string mDir;
};

TEST_F(PickerProgramTest, APickedPhotoIsCopiedAndShownAsADiscOnTheLock) {
  const std::string original = mDir + "/holiday.jpg";
  fs::copy_file(std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg", original);
  writeFile(mDir + "/pick.txt", "wait 0.3\npick " + original + "\nwait 0.2\nquit\n");
  auto r = runVelmora({"settings", "--headless", "--data-dir", mDir, "--lang", "en", "--script", mDir + "/pick.txt"});
  ASSERT_EQ(r.status, 2) << r.err;

  std::vector<fs::path> copies;
  for (const auto& e : fs::directory_iterator(fs::path(mDir) / "DesiredSubfolderName")) copies.push_back(e.path());
  ASSERT_EQ(copies.size(), 1u);
  const std::string copy = copies[0].string();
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

TEST_F(PickerProgramTest, AnEmptyOrMissingPickCopiesNothing) {
  writeFile(mDir + "/pick.txt", "wait 0.2\npick\npick " + mDir + "/nothing-here.jpg\nwait 0.2\nquit\n");
  auto r = runVelmora({"settings", "--headless", "--data-dir", mDir, "--script", mDir + "/pick.txt"});
  ASSERT_EQ(r.status, 2) << r.err;
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(fs::path(mDir) / "DesiredSubfolderName", ec) || ec);
}

}  // namespace
