// Rendering cost of a full 720 x 1200 frame, beside the cost of a bare frame (clear and
// present nothing) measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/HeadlessView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleFlower.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "util/Util.h"

namespace {

void setUpEngine(int width, int height) {
  eng::Director::reset();
  eng::FileUtils::getInstance()->setResourceRoot(std::string(VELMORA_SOURCE_DIR) + "/resources/");
  auto* view = eng::HeadlessView::create(float(width), float(height));
  view->setDesignResolutionSize(720, 1200, eng::ResolutionPolicy::EXACT_FIT);
  eng::Director::getInstance()->setDisplayView(view);
  eng::Director::getInstance()->runWithScene(eng::Scene::create());
}

// What a lock screen holds: a full-screen photo, nine node pictures, bubbles, line
// segments, clock labels and the touch effect.
void buildLockLikeScene() {
  eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
  if (auto* bg = eng::Sprite::create("bg/bg_item1.jpg")) {
    bg->setPosition(360, 600);
    Util::reScaleBackgroung(bg);
    scene->addChild(bg);
  }
  for (int i = 0; i < 9; ++i) {
    float x = 160 + 200 * (i % 3), y = 750 - 200 * (i / 3);
    if (auto* node = eng::Sprite::create("bubble.png")) {
      node->setPosition(x, y);
      Util::reScaleItemLock(node);
      scene->addChild(node);
    }
  }
  auto* lines = eng::DrawNode::create();
  lines->drawSegment(eng::Vec2(160, 750), eng::Vec2(360, 750), 6, eng::Color4F(1, 1, 1, 0.8f));
  lines->drawSegment(eng::Vec2(360, 750), eng::Vec2(560, 550), 6, eng::Color4F(1, 1, 1, 0.8f));
  scene->addChild(lines);
  const char* font = "fonts/UTM Duepuntozero_1.ttf";
  auto* clock = eng::Label::createWithTTF("09:41", font, 120);
  clock->setPosition(360, 1040);
  scene->addChild(clock);
  auto* date = eng::Label::createWithTTF("Thứ Tư, 23 Tháng 12", font, 36);
  date->setPosition(360, 950);
  scene->addChild(date);
  auto* lunar = eng::Label::createWithTTF("Mùng 4 tháng 11 năm Bính Ngọ", font, 30);
  lunar->setPosition(360, 905);
  scene->addChild(lunar);
  auto* effect = eng::ParticleFlower::createWithTotalParticles(500);
  effect->setPosition(360, 600);
  scene->addChild(effect, 100);
  // Let the effect fill up, as it would under a finger.
  for (int i = 0; i < 120; ++i) eng::Director::getInstance()->mainLoopStep(1.f / 60, false);
}

void BM_BareFrame(benchmark::State& state) {
  setUpEngine(720, 1200);
  for (auto _ : state) eng::Director::getInstance()->renderFrame();
  eng::Director::reset();
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);

void BM_LockLikeFrame(benchmark::State& state) {
  setUpEngine(int(state.range(0)), int(state.range(1)));
  buildLockLikeScene();
  for (auto _ : state) eng::Director::getInstance()->renderFrame();
  eng::Director::reset();
}
BENCHMARK(BM_LockLikeFrame)->Args({720, 1200})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The touch effect alone at full strength (500 particles), drawn over a clear frame.
void BM_TouchEffectFrame(benchmark::State& state) {
  setUpEngine(720, 1200);
  auto* effect = eng::ParticleFlower::createWithTotalParticles(500);
  effect->setPosition(360, 600);
  eng::Director::getInstance()->getRunningScene()->addChild(effect);
  for (int i = 0; i < 300; ++i) eng::Director::getInstance()->mainLoopStep(1.f / 60, false);
  for (auto _ : state) eng::Director::getInstance()->renderFrame();
  state.counters["particles"] = effect->getParticleCount();
  eng::Director::reset();
}
BENCHMARK(BM_TouchEffectFrame)->Unit(benchmark::kMillisecond);

// A frame of the loop: updates and actions, then drawing.
void BM_LockLikeLoopStep(benchmark::State& state) {
  setUpEngine(720, 1200);
  buildLockLikeScene();
  for (auto _ : state) eng::Director::getInstance()->mainLoopStep(1.f / 60, true);
  eng::Director::reset();
}
BENCHMARK(BM_LockLikeLoopStep)->Unit(benchmark::kMillisecond);

}  // namespace
