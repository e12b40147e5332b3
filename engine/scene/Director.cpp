#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineLoop.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/base/WallClock.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {
Director* gDirector = nullptr;
// The quiet time of what has no work (the loop's own bound caps it).
constexpr double kNoWork = 1e9;
}  // namespace

Director* Director::getInstance() {
  if (!gDirector) gDirector = new Director();
  return gDirector;
}

Director::Director()
    : mScheduler(std::make_unique<Scheduler>()),
      mActionManager(std::make_unique<ActionManager>()),
      mEventDispatcher(std::make_unique<EventDispatcher>()),
      mRenderer(std::make_unique<Renderer>()) {
  // The action manager steps before every other per-frame update.
  mScheduler->scheduleUpdate(
      mActionManager.get(), -1000, false, [this](float dt) { mActionManager->update(dt); },
      [this]() { return mActionManager->getQuietTime(kNoWork); });
  EngineLoop::setScheduler(mScheduler.get());
}

Director::~Director() {
  if (EngineLoop::scheduler() == mScheduler.get()) EngineLoop::setScheduler(nullptr);
}

void Director::reset() {
  if (!gDirector) return;
  EngineLoop::runEndHooks();
  gDirector->purge();
  gDirector->mScheduler->removeAllFunctionsToBePerformed();
  AutoreleasePool::getInstance()->clear();
  gDirector->mView.reset();
  gDirector->mEndRequested = gDirector->mEnded = false;
  gDirector->mAnimating = true;
  gDirector->mTotalTime = 0;
  gDirector->mTotalFrames = 0;
  gDirector->mDrawnFrames = 0;
  gDirector->mSceneDirty = gDirector->mDamageAll = true;
  gDirector->mChanged.clear();
  gDirector->mAnimationInterval = 1.0 / 60;
}

void Director::setDisplayView(DisplayView* view) {
  mView.reset(view);
  mSceneDirty = mDamageAll = true;
}

Size Director::getWinSize() const { return mView ? mView->getDesignResolutionSize() : Size(720, 1200); }

void Director::runWithScene(Scene* scene) {
  if (scene && scene == mRunningScene.get()) return;
  if (mRunningScene && scene) {
    // Only the old scene leaves: what the new one scheduled, started or registered while it
    // was being made (before it ran) must survive the switch.
    RefPtr<Scene> old = mRunningScene;
    mRunningScene.reset();
    old->onExit();
    old->cleanup();
  } else if (mRunningScene) {
    purge();
  }
  mEnded = mEndRequested = false;
  mRunningScene = scene;
  mSceneDirty = mDamageAll = true;
  if (scene) scene->onEnter();
}

void Director::end() {
  mEndRequested = true;
  if (!mInFrame) purge();
}

void Director::purge() {
  // Leaving the scene runs every exit callback (screens lose their layers), then everything
  // scheduled stops.
  RefPtr<Scene> scene = mRunningScene;
  mRunningScene.reset();
  if (scene) {
    scene->onExit();
    scene->cleanup();
  }
  mEventDispatcher->removeAllEventListeners();
  mActionManager->removeAllActions();
  mScheduler->unscheduleAll();
  mScheduler->scheduleUpdate(
      mActionManager.get(), -1000, false, [this](float dt) { mActionManager->update(dt); },
      [this]() { return mActionManager->getQuietTime(kNoWork); });
  scene.reset();
  // The engine is ending: the services that end with it go (downloads still in flight are
  // cancelled and never delivered).
  if (mEndRequested) EngineLoop::runEndHooks();
  mEnded = mEndRequested;
}

void Director::mainLoopStep(float dt, bool render) {
  if (mEnded) return;
  mInFrame = true;
  // The world's clock runs on while the engine is paused in the background.
  WallClock::advance(dt);
  if (mAnimating) {
    mTotalTime += dt;
    ++mTotalFrames;
    mScheduler->update(dt);
    // A still screen costs nothing: only a frame with a change is drawn and shown.
    if (render && !mEndRequested && mView && mSceneDirty) {
      renderChanged();
      mView->present(*mRenderer);
      if (mDrawnFrames++ == 0) mFirstShownAt = std::chrono::steady_clock::now();
    }
  }
  mInFrame = false;
  AutoreleasePool::getInstance()->clear();
  if (mEndRequested) purge();
}

namespace {
Rect unite(const Rect& a, const Rect& b) {
  if (!(a.size.width > 0 && a.size.height > 0)) return b;
  if (!(b.size.width > 0 && b.size.height > 0)) return a;
  const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
  const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// What a node and everything under it covered when last drawn; false when that is unknown.
bool drawnBefore(const Node* node, Rect& area) {
  if (!node->hasKnownBounds()) return false;
  area = unite(area, node->getDrawnBounds());
  for (const Node* child : node->getChildren())
    if (!drawnBefore(child, area)) return false;
  return true;
}

// What a node and everything under it will cover when drawn now; false when unknown.
bool drawnNow(const Renderer& renderer, const Node* node, const AffineTransform& toWorld, Rect& area) {
  if (!node->isVisible()) return true;
  Rect own;
  if (!node->deviceBounds(renderer, toWorld, own)) return false;
  area = unite(area, own);
  for (const Node* child : node->getChildren())
    if (!drawnNow(renderer, child, toWorld * child->getNodeToParentTransform(), area)) return false;
  return true;
}
}  // namespace

void Director::markNodeDirty(const Node* node) {
  mSceneDirty = true;
  if (mDamageAll) return;
  // Too many changes at once (or a loop that never draws): the whole frame, then.
  if (mChanged.size() >= 512 || !drawnBefore(node, mDamage)) {
    mDamageAll = true;
    mChanged.clear();
    return;
  }
  mChanged.emplace_back(const_cast<Node*>(node));
}

Size Director::frameSize() const { return mView ? mView->getFrameSize() : Size(720, 1200); }

void Director::drawWhole(Node* root) {
  const Size frame = frameSize();
  if (mView) mView->beforeDraw();
  mRenderer->begin(int(frame.width), int(frame.height), getWinSize());
  mRenderer->drawScene(root);
  mRenderer->end();
}

void Director::renderFrame() {
  mSceneDirty = false;
  mDamageAll = false;
  mDamage = Rect();
  mChanged.clear();
  drawWhole(mRunningScene.get());
}

void Director::prepareFrame(Node* content) {
  if (!content) return;
  drawWhole(content);
  mDamageAll = true;
  mChanged.clear();
}

void Director::renderChanged() {
  const Size frame = frameSize();
  bool whole = mDamageAll || !mRunningScene || !mRenderer->surface() || mRenderer->width() != int(frame.width) ||
               mRenderer->height() != int(frame.height);
  Rect area = mDamage;
  if (!whole) {
    // The renderer's scale for this frame, before it begins: bounds are in its pixels.
    mRenderer->setScale(getWinSize());
    for (const auto& node : mChanged) {
      // A changed node that is not part of the scene drawn (a clipping node's stencil) may
      // change anything: the whole frame.
      const Node* top = node.get();
      bool seen = true;
      while (top->getParent()) {
        seen = seen && top->isVisible();
        top = top->getParent();
      }
      if (top != mRunningScene.get()) {
        whole = true;
        break;
      }
      if (seen && !drawnNow(*mRenderer, node.get(), node->getNodeToWorldTransform(), area)) {
        whole = true;
        break;
      }
    }
  }
  if (whole) {
    renderFrame();
    return;
  }
  Size design = getWinSize();
  mSceneDirty = false;
  mDamage = Rect();
  mChanged.clear();
  if (mView) mView->beforeDraw();
  mRenderer->begin(int(frame.width), int(frame.height), design, &area);
  mRenderer->drawScene(mRunningScene.get());
  mRenderer->end();
}

double Director::getIdleTime(double cap) const {
  if (mEnded || mEndRequested || mSceneDirty) return 0;
  return mScheduler->getIdleTime(cap);
}

}  // namespace eng
