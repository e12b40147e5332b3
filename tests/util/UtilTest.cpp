/*
 * Runs the helpers that size nodes for a 720 x 1200 design stretched unevenly onto a frame, and
 * the one that cuts a picture to a disc. The view's factors are frame width / 720 and frame height
 * / 1200, so a test sets the frame size first, then calls the helper on a bare node and reads the
 * scale back. The disc is checked through its node tree first and then in the pixels of a rendered
 * frame.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Sprite.h"
#include "tests/support/EngineFixture.h"
#include "util/Util.h"

namespace {

class UtilTest : public testsupport::EngineFixture {
 protected:
  eng::Node* nodeOfSize(float w, float h) {
    auto* n = eng::Node::create();
    n->setContentSize(eng::Size(w, h));
    return n;
  }
};

// Cover takes the larger of target width / w and target height / h. Backgrounds aim at 720 x 1200,
// so 2000 x 1000 gives max(0.36, 1.2) = 1.2. The item lock figures fit a 170 x 170 square: 340 x
// 170 gives max(0.5, 1) = 1, and 85 x 85 gives 2.
TEST_F(UtilTest, CoverScalesTakeTheLargerFactor) {
  struct Case {
    float w, h;
    bool itemLock;
    float scale;
  } cases[] = {
      {540, 960, false, 1.3333333f},  // 720 x 1280, overflows 80 points vertically
      {1080, 1920, false, 0.6666667f}, {720, 1200, false, 1},
      {2000, 1000, false, 1.2f},       {340, 170, true, 1.0f},  // shows as 340 x 170
      {170, 340, true, 1.0f},          {85, 85, true, 2.0f},
  };
  for (const auto& c : cases) {
    auto* n = nodeOfSize(c.w, c.h);
    n->setScale(7);  // replaced, not multiplied
    c.itemLock ? Util::reScaleItemLock(n) : Util::reScaleBackgroung(n);
    EXPECT_NEAR(n->getScaleX(), c.scale, 1e-5) << c.w << "x" << c.h;
    EXPECT_EQ(n->getScaleX(), n->getScaleY());
  }
}

// A single factor in pixels has to cover the frame, so the node's own scales divide out the
// view's. At 1080 x 2400 the view has 1.5 and 2, and the picture needs max(1, 1.25) = 1.25, so the
// node ends at 0.8333 by 0.625.
TEST_F(UtilTest, ABackgroundCoversTheScreenKeepingItsProportions) {
  struct Case {
    float frameW, frameH, w, h;
    float shownW, shownH;  // pixels
  } cases[] = {
      {1080, 2400, 1080, 1920, 1350, 2400},     // taller than the picture: cut left and right
      {1200, 720, 1080, 1920, 1200, 2133.33f},  // wide: cut top and bottom
      {540, 1170, 720, 1200, 702, 1170},
      {1536, 2048, 2000, 1000, 4096, 2048},
  };
  for (const auto& c : cases) {
    director()->getDisplayView()->setFrameSize(c.frameW, c.frameH);
    const eng::DisplayView* view = director()->getDisplayView();
    auto* n = nodeOfSize(c.w, c.h);
    Util::reScaleBackgroung(n);
    const float shownW = c.w * n->getScaleX() * view->getScaleX(), shownH = c.h * n->getScaleY() * view->getScaleY();
    EXPECT_NEAR(shownW, c.shownW, 0.05f) << c.frameW << "x" << c.frameH;
    EXPECT_NEAR(shownH, c.shownH, 0.05f) << c.frameW << "x" << c.frameH;
    EXPECT_NEAR(shownW / shownH, c.w / c.h, 1e-4);
  }
}

// A zero side would make the cover division infinite, so both helpers must leave the scale as it
// was, even when only one side is zero.
TEST_F(UtilTest, ANodeWithoutSizeKeepsAFiniteScale) {
  for (auto size : {eng::Size(0, 0), eng::Size(0, 50), eng::Size(50, 0)}) {
    auto* n = nodeOfSize(size.width, size.height);
    n->setScale(0.5f);
    Util::reScaleBackgroung(n);
    Util::reScaleItemLock(n);
    EXPECT_EQ(n->getScaleX(), 0.5f);
    EXPECT_EQ(n->getScaleY(), 0.5f);
  }
}

// Unlike the cover helpers, this one multiplies the scale already set: starting from 2, a 540 x
// 960 frame gives 2 x 0.9375 = 1.875 on y.
TEST_F(UtilTest, ReScaleSpriteShrinksTheMoreStretchedAxis) {
  struct Case {
    float frameW, frameH, expectX, expectY;
  } cases[] = {
      {540, 960, 2, 2 * 0.9375f},  // sx 0.75 <= sy 0.8: vertical times 0.75 / 0.8
      {720, 1200, 2, 2},
      {1440, 1200, 2 * 0.5f, 2},  // sx 2 > sy 1: horizontal times 1 / 2
  };
  for (const auto& c : cases) {
    director()->getDisplayView()->setFrameSize(c.frameW, c.frameH);
    auto* n = nodeOfSize(10, 10);
    n->setScale(2);
    Util::reScaleSprite(n);
    EXPECT_NEAR(n->getScaleX(), c.expectX, 1e-5);
    EXPECT_NEAR(n->getScaleY(), c.expectY, 1e-5);
  }
  // Turned a quarter, the node's own y axis lies along the screen's width; half a turn changes
  // nothing.
  struct Turned {
    float rotation, expectX, expectY;
  } turned[] = {{90, 1, 0.5f}, {-90, 1, 0.5f}, {270, 1, 0.5f}, {180, 0.5f, 1}};
  director()->getDisplayView()->setFrameSize(1440, 1200);
  for (const auto& t : turned) {
    auto* n = nodeOfSize(10, 10);
    n->setRotation(t.rotation);
    Util::reScaleSprite(n);
    EXPECT_NEAR(n->getScaleX(), t.expectX, 1e-5) << t.rotation;
    EXPECT_NEAR(n->getScaleY(), t.expectY, 1e-5) << t.rotation;
    EXPECT_NEAR(Util::shownWidth(n), 5, 1e-4) << t.rotation;
  }
  // A second call shrinks the same axis again.
  director()->getDisplayView()->setFrameSize(540, 960);
  auto* n = nodeOfSize(10, 10);
  Util::reScaleSprite(n);
  Util::reScaleSprite(n);
  EXPECT_NEAR(n->getScaleY(), 0.9375f * 0.9375f, 1e-5);
}

// x stays at 0.96 even at 1200 x 720, where reScaleSprite would shrink it, since the line has to
// keep spanning the screen. y is multiplied by sx / sy only when sy is larger: 1.5 / 2 = 0.75 at
// 1080 x 2400.
TEST_F(UtilTest, ALevelLineSpansTheScreenAndOnlyItsThicknessIsTakenBack) {
  struct Case {
    float frameW, frameH, expectY;
  } cases[] = {{720, 1200, 1.5f}, {1200, 720, 1.5f}, {1080, 2400, 1.5f * 0.75f}, {540, 1170, 1.5f * 0.75f / 0.975f}};
  for (const auto& c : cases) {
    director()->getDisplayView()->setFrameSize(c.frameW, c.frameH);
    auto* n = nodeOfSize(720, 4);
    n->setScale(0.96f, 1.5f);
    Util::reScaleLevelLine(n);
    EXPECT_FLOAT_EQ(n->getScaleX(), 0.96f) << c.frameW << "x" << c.frameH;
    EXPECT_NEAR(n->getScaleY(), c.expectY, 1e-5) << c.frameW << "x" << c.frameH;
  }
}

TEST_F(UtilTest, AnOffsetToAPartOfAPictureIsTakenBackAsThePictureIs) {
  for (auto [w, h] : {std::pair{720.f, 1200.f}, {1200.f, 720.f}, {1080.f, 2400.f}}) {
    director()->getDisplayView()->setFrameSize(w, h);
    auto* picture = nodeOfSize(140, 100);
    Util::reScaleSprite(picture);
    // Half of 140 x 100, from the picture's centre to its lower left corner. At 1200 x 720 the
    // factors are 1.6667 and 0.6, so x becomes -70 x 0.36 = -25.2 and y stays -50.
    const eng::Vec2 corner = Util::shownOffset(eng::Vec2(-70, -50));
    // The picture's own corner, as it shows.
    EXPECT_NEAR(corner.x, -70 * picture->getScaleX(), 1e-4) << w << "x" << h;
    EXPECT_NEAR(corner.y, -50 * picture->getScaleY(), 1e-4) << w << "x" << h;
  }
}

TEST_F(UtilTest, CircleImageCoversTheDiscAndCentresThePicture) {
  const std::string data = VELMORA_TEST_DATA;
  auto* clip = Util::createCircleImage(data + "/ref_photo.jpg", 100);  // 400 x 200
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
  EXPECT_EQ(clip->getContentSize(), eng::Size(200, 200));
  EXPECT_FALSE(clip->isInverted());
  EXPECT_EQ(clip->getParent(), nullptr);
  ASSERT_EQ(clip->getChildrenCount(), 1u);
  auto* sprite = dynamic_cast<eng::Sprite*>(clip->getChildren()[0]);
  ASSERT_NE(sprite, nullptr);
  EXPECT_NEAR(sprite->getScaleX(), 1.0f, 1e-6);  // max(200 / 400, 200 / 200)
  EXPECT_EQ(sprite->getPosition(), eng::Vec2(100, 100));
  auto* mask = dynamic_cast<eng::DrawNode*>(clip->getStencil());
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->shapeCount(), 1u);

  // The edge cases of a wide picture and a square one.
  auto* wide = eng::Sprite::create(data + "/ref_photo.jpg");
  wide->setContentSize(eng::Size(1000, 500));
  // This overload scales the sprite it is given, so the result is read from the sprite: max(200 /
  // 1000, 200 / 500) = 0.4.
  Util::createCircleImage(wide, 100);
  EXPECT_NEAR(wide->getScaleX(), 0.4f, 1e-6);
  auto* square = eng::Sprite::create(data + "/ref_photo.jpg");
  square->setContentSize(eng::Size(100, 100));
  Util::createCircleImage(square, 100);
  EXPECT_NEAR(square->getScaleX(), 2.0f, 1e-6);
}

TEST_F(UtilTest, CircleImageOfAMissingPictureIsNull) {
  EXPECT_EQ(Util::createCircleImage(tempDir() + "/deleted.jpg", 80), nullptr);
  EXPECT_EQ(Util::createCircleImage(static_cast<eng::Sprite*>(nullptr), 80), nullptr);
}

TEST_F(UtilTest, TheDiscCutsThePictureWhenDrawn) {
  auto* clip = Util::createCircleImage(std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg", 100);
  clip->setPosition(360, 600);
  scene()->addChild(clip);
  director()->renderFrame();
  auto* surface = director()->getRenderer()->surface();
  // Cairo's 32-bit pixels lie as B, G, R and a fourth byte on a little-endian machine, so red is
  // p[2]. Rows are stepped by the stride, which may exceed width x 4.
  auto pixel = [&](int x, int y) {
    const unsigned char* p =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
    return std::array<int, 3>{p[2], p[1], p[0]};
  };
  // Inside the disc, away from the centre: the photo's red quarter. The square's corner,
  // outside the disc: the black of the cleared frame.
  auto inside = pixel(360 - 50, 600 - 50);
  EXPECT_GT(inside[0], 150);
  // 95 points out on both axes is about 134 from the centre, past the radius of 100 yet still
  // within the 200 x 200 square the picture covers. Without the stencil the photo would show here.
  auto corner = pixel(360 - 95, 600 - 95);
  EXPECT_LT(corner[0] + corner[1] + corner[2], 30);
}

}  // namespace
