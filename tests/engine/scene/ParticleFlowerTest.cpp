// The touch effect's dots are added straight onto the frame's pixels when nothing clips them,
// and through cairo under a clip: both ways must give the same picture, over a background
// (the adding saturates) and at the frame's edges (dots partly off the frame).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleFlower.h"
#include "engine/scene/Renderer.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SurfacePixels.h"

namespace {

using namespace eng;

class ParticleFlowerTest : public testsupport::EngineFixture {
 protected:
  enum class Clip { kNone, kDisc, kLeftHalf };
  // A frame of a light background and an effect at `at` that has run for a second, drawn
  // plainly, inside a clip that shows the whole frame but is not a rectangle, or inside a
  // rectangle over the frame's left half.
  std::vector<uint32_t> frameOf(Vec2 at, Clip clip) {
    scene()->removeAllChildren();
    scene()->addChild(LayerColor::create(Color4B(200, 180, 40, 255)));
    auto* effect = ParticleFlower::createWithTotalParticles(300);
    effect->setPosition(at);
    if (clip != Clip::kNone) {
      auto* mask = DrawNode::create();
      if (clip == Clip::kDisc) {
        mask->drawSolidCircle(Vec2(360, 600), 3000, 360, 64, 1, 1, Color4F(0, 0, 0, 0));
      } else {
        mask->drawSolidRect(Vec2(0, 0), Vec2(360, 1200), Color4F(0, 0, 0, 1));
      }
      auto* node = ClippingNode::create(mask);
      node->addChild(effect);
      scene()->addChild(node);
    } else {
      scene()->addChild(effect);
    }
    step(1);
    director()->renderFrame();
    return testsupport::surfacePixels(director()->getRenderer()->surface());
  }
};

TEST_F(ParticleFlowerTest, DotsAddedStraightLookAsThroughCairo) {
  for (Vec2 at : {Vec2(360, 600), Vec2(5, 1195)}) {
    SCOPED_TRACE(at.x);
    const std::vector<uint32_t> direct = frameOf(at, Clip::kNone), clipped = frameOf(at, Clip::kDisc);
    // Under a rectangle the dots are added straight too, only inside it.
    const std::vector<uint32_t> half = frameOf(at, Clip::kLeftHalf);
    const uint32_t background = 0xff000000u | (200u << 16) | (180u << 8) | 40u;
    int wrongInHalf = 0;
    for (std::size_t i = 0; i < half.size() && i < direct.size(); ++i)
      wrongInHalf += half[i] != (i % 720 < 360 ? direct[i] : background);
    EXPECT_EQ(wrongInHalf, 0);
    ASSERT_EQ(direct.size(), clipped.size());
    int differing = 0, worst = 0, changed = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
      changed += clipped[i] != clipped[0] ? 1 : 0;
      if (direct[i] == clipped[i]) continue;
      ++differing;
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((direct[i] >> shift) & 255) - int((clipped[i] >> shift) & 255)));
    }
    EXPECT_GT(changed, 1000);  // the dots are there
    EXPECT_LE(worst, 1) << differing << " pixels differ";
  }
}

}  // namespace
