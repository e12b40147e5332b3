// The desktop host's photo picker: it hands back a copy of the chosen picture kept in its own
// folder, never the chosen file; the dump names the picture each sprite was made from; a
// picture in the plain look is kept only as large as it is drawn.
#include <cairo.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "desktop/DesktopHost.h"
#include "desktop/SceneDump.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "host/GallaryHelper.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ProgramRunner.h"
#include "util/Util.h"
#include "widgets/NodeLock.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
  return out;
}

// Writes a w x h PNG filled with one colour.
void writePng(const std::string& path, int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.2, 0.5, 0.8);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

class PickerCopyTest : public testsupport::EngineFixture {
 protected:
  fs::path folder() const { return fs::path(tempDir()) / DesktopHost::kPhotoFolder; }
  std::string source(const std::string& name, const std::string& bytes) const {
    std::string path = tempDir() + "/" + name;
    writeFile(path, bytes);
    return path;
  }
};

TEST_F(PickerCopyTest, CopiesIntoItsOwnFolderUnderANewNameEachTime) {
  const std::string chosen = source("Holiday.JPG", "first picture");
  const std::string first = DesktopHost::copyPicked(tempDir(), chosen);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.find("DesiredSubfolderName"), std::string::npos);
  EXPECT_EQ(fs::path(first).parent_path(), folder());
  EXPECT_EQ(fs::path(first).extension(), ".jpg");
  EXPECT_EQ(readFile(first), "first picture");

  // The same file chosen again after it changed: a second copy; the first stays as it was.
  writeFile(chosen, "second picture");
  const std::string second = DesktopHost::copyPicked(tempDir(), chosen);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_EQ(readFile(first), "first picture");
  EXPECT_EQ(readFile(second), "second picture");

  // The copy outlives the original.
  fs::remove(chosen);
  EXPECT_EQ(readFile(second), "second picture");
  EXPECT_EQ(filesIn(folder()).size(), 2u);
}

TEST_F(PickerCopyTest, RefusesWhatIsNotAReadableRegularFileOfASaneSize) {
  const std::string dir = tempDir() + "/a-folder.jpg";
  fs::create_directory(dir);
  const std::string fifo = tempDir() + "/pipe.jpg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = tempDir() + "/huge.jpg";
  { std::ofstream out(big); }
  fs::resize_file(big, DesktopHost::kMaxPhotoBytes + 1);  // sparse: costs no disk
  const std::string unreadable = source("locked.jpg", "secret");
  chmod(unreadable.c_str(), 0);

  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"empty path", ""}, {"missing file", tempDir() + "/gone.jpg"},
      {"folder", dir},    {"named pipe", fifo},
      {"too large", big}, {"unreadable", unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "unreadable" && geteuid() == 0) continue;  // root reads it anyway
    EXPECT_EQ(DesktopHost::copyPicked(tempDir(), c.path), "");
  }
  EXPECT_TRUE(filesIn(folder()).empty());  // nothing half-copied is left behind

  // A file just under the cap is copied.
  const std::string fits = tempDir() + "/fits.png";
  { std::ofstream out(fits); }
  fs::resize_file(fits, 1024 * 1024);
  EXPECT_FALSE(DesktopHost::copyPicked(tempDir(), fits).empty());
}

// The picker as a screen sees it: the answer arrives on another thread with the copy's path.
class PickerAnswerTest : public PickerCopyTest {
 protected:
  void SetUp() override {
    PickerCopyTest::SetUp();
    DesktopHost::install({tempDir(), true});
  }
  void TearDown() override {
    GallaryHelper::getInstance()->withdraw(this);
    DesktopHost::uninstall();
    PickerCopyTest::TearDown();
  }
  // Asks for a photo, answers with chosen, returns what the requester received.
  std::string pickAs(const std::string& chosen, bool forBackground) {
    std::string received = "<none>";
    std::mutex m;
    auto callback = [&](const std::string& path) {
      std::lock_guard<std::mutex> lock(m);
      received = path;
    };
    if (forBackground) {
      GallaryHelper::getInstance()->pickerGallaryForBackGround(callback, this);
    } else {
      GallaryHelper::getInstance()->pickerGallary(callback, this);
    }
    EXPECT_TRUE(DesktopHost::isPickerOpen());
    DesktopHost::answerPicker(chosen);
    EXPECT_FALSE(DesktopHost::isPickerOpen());
    GallaryHelper::getInstance()->withdraw(this);
    std::lock_guard<std::mutex> lock(m);
    return received;
  }
};

// While a window is not known to open, the host's lines are kept back: printed in order once
// it opens, dropped when it cannot (nothing may look as if a screen were up), and printed at
// once again afterwards.
TEST_F(PickerAnswerTest, LinesKeptBackUntilTheWindowOpensComeOutInOrderOrNotAtAll) {
  for (bool opened : {true, false}) {
    SCOPED_TRACE(opened ? "the window opened" : "no window");
    testing::internal::CaptureStdout();
    DesktopHost::holdOutput();
    pickAs("", false);
    const std::string first = DesktopHost::lastLine();
    pickAs("", true);
    const std::string second = DesktopHost::lastLine();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(first, second);
    testing::internal::CaptureStdout();
    DesktopHost::releaseOutput(opened);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), opened ? first + "\n" + second + "\n" : "");
    testing::internal::CaptureStdout();
    pickAs("", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), first + "\n");
  }
}

TEST_F(PickerAnswerTest, HandsBackTheCopyForNodesAndBackgroundsAlike) {
  const std::string chosen = source("cat.png", "png bytes");
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "background" : "node photo");
    const std::string answer = pickAs(chosen, background);
    EXPECT_NE(answer, chosen);
    EXPECT_EQ(fs::path(answer).parent_path(), folder());
    EXPECT_EQ(readFile(answer), "png bytes");
  }
  EXPECT_EQ(pickAs("", false), "");
  EXPECT_EQ(pickAs(tempDir() + "/missing.png", true), "");
}

// What the dump says each sprite shows, and how large a plain picture is kept.
class PictureSourceTest : public testsupport::EngineFixture {};

const rapidjson::Value* findKind(const rapidjson::Value& node, const std::string& kind) {
  if (node["kind"].GetString() == kind) return &node;
  for (const auto& child : node["children"].GetArray())
    if (const auto* hit = findKind(child, kind)) return hit;
  return nullptr;
}

TEST_F(PictureSourceTest, TheDumpNamesTheFileADiscWasCutFrom) {
  const std::string photo = tempDir() + "/DesiredSubfolderName-photo.png";
  writePng(photo, 900, 600);
  eng::ClippingNode* disc = Util::createCircleImage(photo, 60);
  ASSERT_NE(disc, nullptr);
  scene()->addChild(disc);
  rapidjson::Document doc;
  doc.Parse(SceneDump::toJson(scene()).c_str());
  ASSERT_FALSE(doc.HasParseError());
  const rapidjson::Value* clip = findKind(doc, "ClippingNode");
  ASSERT_NE(clip, nullptr);
  const rapidjson::Value* sprite = findKind(*clip, "Sprite");
  ASSERT_NE(sprite, nullptr);
  ASSERT_TRUE(sprite->HasMember("file"));
  EXPECT_EQ(std::string((*sprite)["file"].GetString()), photo);
}

TEST_F(PictureSourceTest, APlainLookPictureIsKeptNoLargerThanItIsDrawn) {
  const std::string photo = tempDir() + "/camera.png";
  writePng(photo, 3000, 2000);
  NodeLock* node = NodeLock::create(photo, NodeLock::kKindPicture);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->getChildren().size(), 1u);
  auto* picture = dynamic_cast<eng::Sprite*>(node->getChildren()[0]);
  ASSERT_NE(picture, nullptr);
  eng::Texture2D* texture = picture->getTexture();
  EXPECT_LE(std::min(texture->getPixelsWide(), texture->getPixelsHigh()), Util::itemLockShortSide());
  // Layout still sees the whole picture.
  EXPECT_EQ(picture->getContentSize(), eng::Size(3000, 2000));
  EXPECT_FLOAT_EQ(picture->getContentSize().height * picture->getScaleY(), 170);
}

}  // namespace
