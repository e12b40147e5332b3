// A label is shaped when its text or style changes and drawn into its own picture only when
// that or its drawn size changes; frames in between show the picture.
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Renderer.h"
#include "tests/support/EngineFixture.h"

namespace {

class LabelTest : public testsupport::EngineFixture {};

TEST_F(LabelTest, ShapedAndDrawnAgainOnlyWhenSomethingShownChanges) {
  auto* label = eng::Label::createWithTTF("09:41", "fonts/UTM Duepuntozero_1.ttf", 100);
  label->setPosition(360, 600);
  scene()->addChild(label);
  const unsigned long shapes = label->shapeCount();
  director()->renderFrame();
  director()->renderFrame();
  EXPECT_EQ(label->rasterCount(), 1u);
  EXPECT_EQ(label->shapeCount(), shapes);

  // Moving, fading or setting the same text again: the same picture.
  label->setPosition(300, 500);
  label->setOpacity(100);
  label->setString("09:41");
  director()->renderFrame();
  EXPECT_EQ(label->rasterCount(), 1u);
  EXPECT_EQ(label->shapeCount(), shapes);

  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"text", [&] { label->setString("09:42"); }},
      {"colour", [&] { label->setTextColor(eng::Color4B(255, 0, 0, 255)); }},
      {"scale", [&] { label->setScale(1.5f); }},
      {"size", [&] { label->setFontSize(80); }},
  };
  unsigned long rasters = label->rasterCount();
  for (const auto& c : changes) {
    c.apply();
    director()->renderFrame();
    EXPECT_EQ(label->rasterCount(), rasters + 1) << c.what;
    rasters = label->rasterCount();
  }
  // A turned label is drawn straight from its shapes.
  label->setRotation(30);
  director()->renderFrame();
  EXPECT_EQ(label->rasterCount(), rasters);
}

TEST_F(LabelTest, ThePictureSitsWhereTheTextWouldBeDrawn) {
  // Render the same label turned by a hair (drawn directly) and unturned (from its picture):
  // the text's ink lands on the same rows and columns.
  auto inkBox = [&](float rotation) {
    auto* label = eng::Label::createWithTTF("Mật khẩu", "fonts/UTM Duepuntozero_1.ttf", 60);
    label->setPosition(360, 600);
    label->setRotation(rotation);
    scene()->removeAllChildren();
    scene()->addChild(label);
    director()->renderFrame();
    cairo_surface_t* s = director()->getRenderer()->surface();
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int minX = 10000, minY = 10000, maxX = -1, maxY = -1;
    for (int y = 0; y < 1200; ++y)
      for (int x = 0; x < 720; ++x)
        if (data[y * stride + x * 4 + 1] > 128) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    return std::array<int, 4>{minX, minY, maxX, maxY};
  };
  auto direct = inkBox(0.0001f);
  auto cached = inkBox(0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(direct[i], cached[i], 1) << i;
}

}  // namespace
