#include "platform/Director.h"

#include "platform/ActionManager.h"
#include "platform/EventDispatcher.h"
#include "platform/GLView.h"
#include "platform/HttpClient.h"
#include "platform/Layer.h"
#include "platform/Renderer.h"
#include "platform/Scheduler.h"
#include "platform/WallClock.h"

namespace eng {
namespace {
Director* gDirector = nullptr;
}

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
  mScheduler->scheduleUpdate(mActionManager.get(), -1000, false,
                             [this](float dt) { mActionManager->update(dt); },
                             [this]() { return mActionManager->hasRunningActions(); });
}

Director::~Director() = default;

void Director::reset() {
  if (!gDirector) return;
  HttpClient::destroyInstance();
  gDirector->purge();
  gDirector->mScheduler->removeAllFunctionsToBePerformed();
  AutoreleasePool::getInstance()->clear();
  gDirector->mView.reset();
  gDirector->mEndRequested = gDirector->mEnded = false;
  gDirector->mAnimating = true;
  gDirector->mTotalTime = 0;
  gDirector->mTotalFrames = 0;
  gDirector->mDrawnFrames = 0;
  gDirector->mSceneDirty = true;
  gDirector->mAnimationInterval = 1.0 / 60;
}

void Director::setOpenGLView(GLView* view) {
  mView.reset(view);
  mSceneDirty = true;
}

Size Director::getWinSize() const {
  return mView ? mView->getDesignResolutionSize() : Size(720, 1200);
}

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
  mSceneDirty = true;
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
  mScheduler->scheduleUpdate(mActionManager.get(), -1000, false,
                             [this](float dt) { mActionManager->update(dt); },
                             [this]() { return mActionManager->hasRunningActions(); });
  scene.reset();
  // The engine is ending: downloads still in flight are cancelled and never delivered.
  if (mEndRequested) HttpClient::destroyInstance();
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
      renderFrame();
      mView->present(*mRenderer);
      ++mDrawnFrames;
    }
  }
  mInFrame = false;
  AutoreleasePool::getInstance()->clear();
  if (mEndRequested) purge();
}

void Director::renderFrame() {
  Size frame = mView ? mView->getFrameSize() : Size(720, 1200);
  Size design = getWinSize();
  mSceneDirty = false;
  mRenderer->begin(int(frame.width), int(frame.height), design);
  mRenderer->drawScene(mRunningScene.get());
  mRenderer->end();
}

double Director::getIdleTime(double cap) const {
  if (mEnded || mEndRequested || mSceneDirty) return 0;
  return mScheduler->getIdleTime(cap);
}

}  // namespace eng
