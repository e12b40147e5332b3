// Frames that draw again only what changed: the area is what the changed nodes covered and
// now cover, the picture equals a whole redraw, and what cannot be bounded redraws it all.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/image/Texture2D.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Sprite.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SurfacePixels.h"

namespace {

using namespace eng;

class ChangedAreaTest : public testsupport::EngineFixture {
 protected:
  static Sprite* solid(int w, int h, double r, double g, double b, double a = 1) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Sprite::createWithTexture(Texture2D::createWithSurface(s, Size(float(w), float(h))));
  }
  std::vector<uint32_t> pixels() const { return testsupport::surfacePixels(director()->getRenderer()->surface()); }
  // The change drawn as the loop draws it, then the same frame drawn whole: both pictures.
  Renderer::Area changedThenWhole(const std::function<void()>& change, std::vector<uint32_t>& partial,
                                  std::vector<uint32_t>& whole) {
    change();
    director()->renderChanged();
    const Renderer::Area area = director()->getRenderer()->drawnArea();
    partial = pixels();
    director()->renderFrame();
    whole = pixels();
    return area;
  }
  void SetUp() override {
    EngineFixture::SetUp();
    scene()->addChild(LayerColor::create(Color4B(30, 60, 90, 255)));
    mSmall = solid(40, 40, 1, 0.5, 0, 0.7);
    mSmall->setPosition(200, 300);
    scene()->addChild(mSmall);
    auto* big = solid(300, 200, 0, 0.8, 0.3, 0.5);
    big->setPosition(500, 900);
    scene()->addChild(big);
    director()->renderFrame();
  }
  Sprite* mSmall = nullptr;
};

TEST_F(ChangedAreaTest, AMovedSmallNodeRedrawsOnlyWhereItWasAndIsAndLooksAsAWholeRedraw) {
  std::vector<uint32_t> partial, whole;
  const Renderer::Area area = changedThenWhole([&] { mSmall->setPosition(260, 320); }, partial, whole);
  // Where it was (180..220) and is (240..280), with a pixel or two to spare; 1200 - y is down.
  EXPECT_LE(area.x, 180);
  EXPECT_GE(area.x + area.w, 280);
  EXPECT_LT(area.w, 120);
  EXPECT_LT(area.h, 80);
  EXPECT_TRUE(partial == whole);
}

TEST_F(ChangedAreaTest, AHiddenNodeLeavesItsAreaRedrawnAndAShownOneItsNewArea) {
  std::vector<uint32_t> partial, whole;
  Renderer::Area area = changedThenWhole([&] { mSmall->setVisible(false); }, partial, whole);
  EXPECT_LT(area.w, 60);
  EXPECT_TRUE(partial == whole);
  area = changedThenWhole(
      [&] {
        mSmall->setPosition(600, 100);
        mSmall->setVisible(true);
      },
      partial, whole);
  EXPECT_GE(area.x + area.w, 620);  // its new place (580..620) is drawn
  EXPECT_TRUE(partial == whole);
}

// Nodes wholly outside the area are left out; one whose box only reaches into it (at an edge,
// or turned, its corner) is drawn there, and the picture is still that of a whole redraw.
TEST_F(ChangedAreaTest, OnlyNodesReachingIntoTheAreaAreDrawn) {
  struct Counted : Sprite {
    int* draws = nullptr;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) override {
      ++*draws;
      Sprite::draw(renderer, nodeToWorld, alpha);
    }
  };
  auto counted = [this](int* draws, Vec2 at, float rotation) {
    auto* s = new Counted();
    s->autorelease();
    s->setSpriteFrame(solid(30, 30, 0.9, 0.9, 0.2, 0.8)->getSpriteFrame());
    s->draws = draws;
    s->setPosition(at);
    s->setRotation(rotation);
    scene()->addChild(s);
  };
  int far = 0, edge = 0, turned = 0;
  counted(&far, Vec2(600, 100), 0);
  counted(&edge, Vec2(200 + 20 + 14, 300), 0);               // its left edge just inside the small node's box
  counted(&turned, Vec2(200 - 20 - 19, 300 + 20 + 19), 45);  // its bounding box over the top left corner
  director()->renderFrame();
  ASSERT_EQ(far + edge + turned, 3);
  std::vector<uint32_t> partial, whole;
  changedThenWhole([&] { mSmall->setOpacity(100); }, partial, whole);
  EXPECT_EQ(far, 2);  // the whole frame only
  EXPECT_EQ(edge, 3);
  EXPECT_EQ(turned, 3);
  EXPECT_TRUE(partial == whole);
}

TEST_F(ChangedAreaTest, WhatCannotBeBoundedRedrawsTheWholeFrame) {
  auto* shapes = DrawNode::create();
  scene()->addChild(shapes);
  director()->renderFrame();
  std::vector<uint32_t> partial, whole;
  const Renderer::Area area =
      changedThenWhole([&] { shapes->drawSolidRect(Vec2(10, 10), Vec2(50, 50), Color4F(1, 1, 1, 1)); }, partial, whole);
  EXPECT_EQ(area.w, 720);
  EXPECT_EQ(area.h, 1200);
  EXPECT_TRUE(partial == whole);
}

TEST_F(ChangedAreaTest, NothingChangedDrawsNothingAndKeepsThePicture) {
  const std::vector<uint32_t> before = pixels();
  director()->renderChanged();
  EXPECT_EQ(director()->getRenderer()->drawnArea().w * director()->getRenderer()->drawnArea().h, 0);
  EXPECT_TRUE(pixels() == before);
}

// A screen drawn ahead while it is built (prepareFrame) leaves its pixels in the frame: the
// next frame the loop draws is whole, also when nothing in the scene changed, and a screen
// then added shows as a whole redraw shows it.
TEST_F(ChangedAreaTest, AFrameDrawnAheadIsFollowedByAWholeFrame) {
  const std::vector<uint32_t> before = pixels();
  eng::RefPtr<Sprite> building(solid(200, 200, 1, 1, 1));
  building->setPosition(360, 600);
  director()->prepareFrame(building.get());
  ASSERT_FALSE(pixels() == before);  // drawn, but not part of the scene
  director()->renderChanged();
  EXPECT_TRUE(pixels() == before);
  director()->prepareFrame(building.get());
  scene()->addChild(building.get());
  std::vector<uint32_t> partial, whole;
  changedThenWhole([] {}, partial, whole);
  EXPECT_TRUE(partial == whole);
}

}  // namespace
