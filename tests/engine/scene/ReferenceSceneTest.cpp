// A small scene drawn through the whole renderer and compared with a reviewed picture:
// a background picture, a rotated nine-slice, a photo cut to a disc and a Vietnamese label.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Screenshot.h"
#include "util/Util.h"

namespace {

class ReferenceSceneTest : public testsupport::EngineFixture {
 protected:
  void build() {
    const std::string data = VELMORA_TEST_DATA;
    auto* bg = eng::Sprite::create(data + "/ref_background.png");
    ASSERT_NE(bg, nullptr);
    bg->setPosition(360, 600);
    Util::reScaleBackgroung(bg);
    scene()->addChild(bg);

    auto* frame = eng::Scale9Sprite::create(data + "/ref_frame.png", eng::Rect(20, 20, 20, 20));
    ASSERT_NE(frame, nullptr);
    frame->setContentSize(eng::Size(420, 160));
    frame->setPosition(360, 900);
    frame->setRotation(12);
    scene()->addChild(frame);

    auto* disc = Util::createCircleImage(data + "/ref_photo.jpg", 120);
    ASSERT_NE(disc, nullptr);
    disc->setPosition(360, 520);
    scene()->addChild(disc);

    auto* label = eng::Label::createWithTTF("Thứ Tư, 23 tháng 12 — Mùng 1 Tết Đinh Mùi", "fonts/UTM Duepuntozero_1.ttf",
                                            34, eng::Size(600, 0), eng::TextHAlignment::CENTER);
    label->setPosition(360, 220);
    label->setTextColor(eng::Color4B(255, 255, 255, 255));
    scene()->addChild(label);
    EXPECT_TRUE(label->hasAllGlyphs());
  }
};

TEST_F(ReferenceSceneTest, MatchesTheReviewedPicture) {
  build();
  frame();
  director()->renderFrame();
  auto result = testsupport::compareWithReference("reference_scene");
  EXPECT_TRUE(result.ok) << result.message;
}

// The same scene stretched over a screen of another shape keeps the disc round once
// reScaleSprite has taken back the stretch; here only that it draws without error.
TEST_F(ReferenceSceneTest, DrawsAtAnotherAspectRatio) {
  director()->getDisplayView()->setFrameSize(540, 1200);
  build();
  frame();
  director()->renderFrame();
  auto result = testsupport::compareWithReference("reference_scene_narrow");
  EXPECT_TRUE(result.ok) << result.message;
}

// Failed comparisons leave their pictures in the build folder only, whatever the environment of
// the run says about rewriting references.
class ReferenceFailureTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (const char* v = std::getenv("UPDATE_REFERENCES")) mSaved = v;
    unsetenv("UPDATE_REFERENCES");
  }
  void TearDown() override {
    if (mSaved) setenv("UPDATE_REFERENCES", mSaved->c_str(), 1);
    EngineFixture::TearDown();
  }
  static std::filesystem::path failures() { return testsupport::referenceFailureDir(); }
  static std::filesystem::path source() { return std::filesystem::path(VELMORA_TEST_DATA) / "reference"; }

 private:
  std::optional<std::string> mSaved;
};

TEST_F(ReferenceFailureTest, AMismatchWritesThePictureAndADifferenceIntoTheBuildFolder) {
  std::filesystem::remove(failures() / "reference_scene_err.png");
  std::filesystem::remove(failures() / "reference_scene_diff.png");
  const auto before = std::filesystem::last_write_time(source() / "reference_scene.png");
  director()->renderFrame();  // an empty scene: nothing of the reviewed picture
  auto result = testsupport::compareWithReference("reference_scene");
  EXPECT_FALSE(result.ok);
  EXPECT_GT(result.differingFraction, 0.5);
  EXPECT_TRUE(std::filesystem::is_regular_file(failures() / "reference_scene_err.png")) << result.message;
  EXPECT_TRUE(std::filesystem::is_regular_file(failures() / "reference_scene_diff.png")) << result.message;
  EXPECT_EQ(std::filesystem::last_write_time(source() / "reference_scene.png"), before);
}

TEST_F(ReferenceFailureTest, AMissingReferenceFailsAndItsCandidateStaysInTheBuildFolder) {
  const std::string name = "no_such_reference";
  std::filesystem::remove(failures() / (name + "_new.png"));
  director()->renderFrame();
  auto result = testsupport::compareWithReference(name);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(std::filesystem::exists(source() / (name + ".png")));
  EXPECT_TRUE(std::filesystem::is_regular_file(failures() / (name + "_new.png"))) << result.message;
}

}  // namespace
