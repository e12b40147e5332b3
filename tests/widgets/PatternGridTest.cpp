#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/DisplayView.h"
#include "engine/scene/Scale9Sprite.h"
#include "store/Res.h"
#include "tests/support/EngineFixture.h"
#include "widgets/PatternGrid.h"

namespace {

// The segments seen in screen pixels: the design point (x, y) shows at (x * sx, y * sy).
class PatternGridTest : public testsupport::EngineFixture {
 protected:
  void layOut(float frameW, float frameH) {
    Res::initRes(1);
    director()->getDisplayView()->setFrameSize(frameW, frameH);
    mSx = director()->getDisplayView()->getScaleX();
    mSy = director()->getDisplayView()->getScaleY();
    for (int i = 0; i < PatternGrid::kNodes; ++i) {
      eng::Scale9Sprite* line = PatternGrid::createLine(i);
      ASSERT_NE(line, nullptr);
      scene()->addChild(line);
      mGrid.setLine(i, line);
    }
  }
  eng::Vec2 onScreen(const eng::Scale9Sprite* line, float x, float y) const {
    eng::Vec2 p = line->getNodeToWorldTransform().apply(eng::Vec2(x, y));
    return eng::Vec2(p.x * mSx, p.y * mSy);
  }
  eng::Vec2 onScreen(const eng::Vec2& design) const { return eng::Vec2(design.x * mSx, design.y * mSy); }

  PatternGrid mGrid;
  float mSx = 1, mSy = 1;
};

double distance(const eng::Vec2& a, const eng::Vec2& b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

// Distance from p to the line through a and b.
double offLine(const eng::Vec2& p, const eng::Vec2& a, const eng::Vec2& b) {
  const double ux = b.x - a.x, uy = b.y - a.y;
  return std::fabs(ux * (p.y - a.y) - uy * (p.x - a.x)) / std::hypot(ux, uy);
}

TEST_F(PatternGridTest, SegmentsJoinNodeCentresWithTheSameThicknessAtEverySize) {
  const struct { float w, h; } sizes[] = {{720, 1200}, {1200, 720}, {1080, 1920}, {1536, 2048}, {540, 1170}};
  // Node pairs (grid indices): across, down, both diagonals, a long diagonal, a knight's move.
  const struct { int from, to; } pairs[] = {{0, 1}, {1, 4}, {4, 8}, {2, 4}, {0, 8}, {6, 1}, {5, 3}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h);
    layOut(size.w, size.h);
    const double thin = std::min(mSx, mSy);
    for (const auto& pair : pairs) {
      SCOPED_TRACE(::testing::Message() << pair.from << " -> " << pair.to);
      mGrid.begin(PatternGrid::nodeCentre(pair.from));
      ASSERT_EQ(mGrid.move(PatternGrid::nodeCentre(pair.to)), pair.to);
      const eng::Scale9Sprite* line = mGrid.line(pair.from);
      ASSERT_TRUE(line->isVisible());
      const float length = line->getContentSize().width, height = line->getContentSize().height;
      // The middle of its near and far ends lands on the two node centres (within the turn
      // lost to the 3.14 of the angle: under a point in design terms).
      const eng::Vec2 a = onScreen(PatternGrid::nodeCentre(pair.from));
      const eng::Vec2 b = onScreen(PatternGrid::nodeCentre(pair.to));
      const eng::Vec2 nearEnd = onScreen(line, 0, height / 2), farEnd = onScreen(line, length, height / 2);
      EXPECT_LT(distance(nearEnd, a), 0.01);
      EXPECT_LT(distance(farEnd, b), 1.0 * std::max(mSx, mSy));
      // Thickness on screen: the distance between its two long sides, as at 720 x 1200 scaled
      // by the view's smaller factor.
      const eng::Vec2 bottom0 = onScreen(line, 0, 0), bottom1 = onScreen(line, length, 0);
      const eng::Vec2 top = onScreen(line, length / 2, height);
      EXPECT_NEAR(offLine(top, bottom0, bottom1), PatternGrid::kLineHeight * thin,
                  0.01 * PatternGrid::kLineHeight * thin);
    }
    // The trailing segment follows the finger to where it is, too.
    mGrid.begin(PatternGrid::nodeCentre(4));
    const eng::Vec2 finger(470, 1010);
    mGrid.move(finger);
    const eng::Scale9Sprite* trailing = mGrid.line(4);
    const eng::Vec2 tip = onScreen(trailing, trailing->getContentSize().width, PatternGrid::kLineHeight / 2);
    EXPECT_LT(distance(tip, onScreen(finger)), 1.0 * std::max(mSx, mSy));
    for (int i = 0; i < PatternGrid::kNodes; ++i) mGrid.line(i)->removeFromParent();
    mGrid.clearNodes();
  }
}

}  // namespace
