// The host's copies of picked photos: the ones no setting names are removed when a photo screen
// closes, the others and everything outside the copies' folder stay, and a store that cannot
// be read removes nothing. An answer of the picker that reaches nobody takes its copy with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "engine/storage/UserDefault.h"
#include "host/GallaryHelper.h"
#include "settings/PickedPhotoCopies.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/StoreHold.h"

namespace {

namespace fs = std::filesystem;

// Each test lays out real files in a folder under the fixture's temporary directory, runs the
// removal or a picker answer, and then compares what is left on disk. Settings go through the
// UserDefault singleton and are flushed, since a copy counts as used only through a stored value.
// The folder path can be built only after the base SetUp, and the singleton is dropped before the
// base TearDown.
class PickedPhotoCopiesTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    mFolder = tempDir() + "/DesiredSubfolderName";
    fs::create_directories(mFolder + "/inner");
  }
  void TearDown() override {
    eng::UserDefault::destroyInstance();
    EngineFixture::TearDown();
  }
  std::string make(const std::string& path) const {
    std::ofstream(path) << "photo";
    return path;
  }
  std::set<std::string> left() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(mFolder)) names.insert(e.path().filename().string());
    return names;
  }
  // ASSERT_TRUE returns from this helper only, so a failed flush marks the test as failed while
  // its body runs on.
  static void store(const char* key, const std::string& value) {
    eng::UserDefault::getInstance()->setStringForKey(key, value);
    ASSERT_TRUE(eng::UserDefault::getInstance()->flush());
  }
  std::string mFolder;
};

TEST_F(PickedPhotoCopiesTest, CopiesNoSettingNamesGoAndNothingElse) {
  store("KeyBackground", make(mFolder + "/background.jpg"));
  store("KeyItemLock3", make(mFolder + "/node.jpg"));
  make(mFolder + "/replaced.jpg");
  make(mFolder + "/never-stored.png");
  const std::string outside = make(tempDir() + "/outside.jpg");
  make(mFolder + "/inner/deeper.jpg");
  fs::create_symlink(outside, mFolder + "/link.jpg");

  // The three are replaced.jpg, never-stored.png and link.jpg. The subfolder is neither counted
  // nor entered.
  EXPECT_EQ(PickedPhotoCopies::removeUnused(), 3u);
  EXPECT_EQ(left(), (std::set<std::string>{"background.jpg", "node.jpg", "inner"}));
  EXPECT_TRUE(fs::exists(outside)) << "a link goes, never what it points at";
  EXPECT_TRUE(fs::exists(mFolder + "/inner/deeper.jpg"));
}

TEST_F(PickedPhotoCopiesTest, AStoreThatCannotBeReadRemovesNothing) {
  make(mFolder + "/stored.jpg");
  store("KeyBackground", mFolder + "/stored.jpg");
  make(mFolder + "/other.jpg");
  // The open instance goes first, so the removal has to open the store again and meets the hold.
  // Even other.jpg, which no setting names, must then stay: an unreadable store is not one that
  // names nothing.
  eng::UserDefault::destroyInstance();
  testsupport::StoreHold other;
  ASSERT_TRUE(other.hold("EXCLUSIVE"));
  EXPECT_EQ(PickedPhotoCopies::removeUnused(), 0u);
  EXPECT_EQ(left(), (std::set<std::string>{"stored.jpg", "other.jpg", "inner"}));
}

TEST_F(PickedPhotoCopiesTest, AnAnswerThatReachesNobodyTakesItsCopyButNeverAFileOutsideTheFolder) {
  auto answer = [](const std::string& path) {
    // The join makes sure the answer has been handled before the files are checked.
    std::thread([path] { onPickerGallary(nullptr, nullptr, path.c_str()); }).join();
  };
  const std::string copy = make(mFolder + "/late.jpg");
  const std::string outside = make(tempDir() + "/chosen.jpg");
  // This path begins with the folder's own path but resolves to the same chosen.jpg as outside, so
  // comparing prefixes alone would delete it.
  const std::string sneaky = mFolder + "/../chosen.jpg";
  answer(copy);
  answer(outside);
  answer(sneaky);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(outside));

  // Answered while the requester waited, but it went before its work ran on the main thread.
  int owner = 0;
  GallaryHelper::getInstance()->pickerGallary(
      [&owner](const std::string& path) {
        GallaryHelper::getInstance()->postToMainThread(
            &owner, [] { FAIL() << "reached a requester that went"; }, path);
      },
      &owner);
  const std::string queued = make(mFolder + "/queued.jpg");
  answer(queued);
  EXPECT_TRUE(fs::exists(queued)) << "still on its way";
  // Withdrawn before frame(), so the work is still queued and must be dropped without running, and
  // its copy removed.
  GallaryHelper::getInstance()->withdraw(&owner);
  frame();
  EXPECT_FALSE(fs::exists(queued));
}

}  // namespace
