#pragma once
// Director: owns the running scene, the scheduler, the action manager and the event
// dispatcher, and steps one frame at a time: queued functions, updates and actions, drawing
// (when a view wants frames and something changed), then the end-of-frame release of
// autoreleased objects.
#include <chrono>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class DisplayView;
class Node;
class Renderer;
class Scene;
class Scheduler;

class Director {
 public:
  static Director* getInstance();
  // Tears down the scene and everything scheduled, as a fresh process would start. Tests use it.
  static void reset();

  void setDisplayView(DisplayView* view);  // takes ownership
  DisplayView* getDisplayView() const { return mView.get(); }

  void setDisplayStats(bool show) { mDisplayStats = show; }
  bool isDisplayStats() const { return mDisplayStats; }
  void setAnimationInterval(double seconds) { mAnimationInterval = seconds; }
  double getAnimationInterval() const { return mAnimationInterval; }

  // Runs scene in place of the running one, which leaves and is cleaned up; null tears the
  // running scene and everything scheduled down.
  void runWithScene(Scene* scene);
  Scene* getRunningScene() const { return mRunningScene.get(); }

  // Stops and restarts the frame loop (the application going to the background and back).
  void stopAnimation() { mAnimating = false; }
  void startAnimation() { mAnimating = true; }
  bool isAnimating() const { return mAnimating; }

  // Ends the engine: the scene is torn down at the end of the current frame (at once when no
  // frame is running) and the program's loop stops.
  void end();
  bool isEnded() const { return mEnded; }
  bool isEndRequested() const { return mEndRequested; }

  Size getWinSize() const;  // the design size
  Scheduler* getScheduler() const { return mScheduler.get(); }
  ActionManager* getActionManager() const { return mActionManager.get(); }
  EventDispatcher* getEventDispatcher() const { return mEventDispatcher.get(); }
  Renderer* getRenderer() const { return mRenderer.get(); }

  // One frame of dt seconds. render: also draw the frame and hand it to the view, when
  // something on screen changed since the last drawn frame.
  void mainLoopStep(float dt, bool render);
  // Draws the running scene into the renderer's surface at the view's frame size, whatever
  // changed (screenshots and benchmarks draw through it).
  void renderFrame();
  // Draws again only the area that changed since the last frame (what changed nodes covered
  // then and cover now), or the whole frame when that cannot be told; the renderer then
  // tells which area it drew. This is how the loop draws.
  void renderChanged();
  // Draws content (a screen being built, not yet in the scene) into the renderer's surface
  // and shows nothing, so that what a first frame makes once (drawn copies, text rasters, the
  // frame's own memory) is made while the main thread would otherwise wait for a picture.
  // The next frame is drawn whole.
  void prepareFrame(Node* content);
  // Something on screen changed that is not one node (the scene, the output size, an exposed
  // window): the whole frame is drawn again.
  void markSceneDirty() { mSceneDirty = mDamageAll = true; }
  // A node that can be seen changed how it looks.
  void markNodeDirty(const Node* node);
  bool isSceneDirty() const { return mSceneDirty; }
  // Frames drawn and shown by the loop (not those drawn for screenshots).
  unsigned long getDrawnFrames() const { return mDrawnFrames; }
  // When the loop showed its first frame (the clock's start before any).
  std::chrono::steady_clock::time_point getFirstFrameShownAt() const { return mFirstShownAt; }
  // How long the loop may sleep before anything is due (queued work, a running action, a
  // timer), at most cap seconds; 0 when the next frame has work.
  double getIdleTime(double cap) const;
  double getTotalTime() const { return mTotalTime; }
  unsigned long getTotalFrames() const { return mTotalFrames; }

 private:
  Director();
  ~Director();
  void purge();
  // The view's frame size in pixels (the design size without a view).
  Size frameSize() const;
  // Draws root whole into the renderer's surface at the frame size.
  void drawWhole(Node* root);

  std::unique_ptr<DisplayView> mView;
  std::unique_ptr<Scheduler> mScheduler;
  std::unique_ptr<ActionManager> mActionManager;
  std::unique_ptr<EventDispatcher> mEventDispatcher;
  std::unique_ptr<Renderer> mRenderer;
  RefPtr<Scene> mRunningScene;
  bool mDisplayStats = false;
  double mAnimationInterval = 1.0 / 60;
  bool mAnimating = true;
  bool mEndRequested = false;
  bool mEnded = false;
  bool mInFrame = false;
  double mTotalTime = 0;
  unsigned long mTotalFrames = 0;
  std::chrono::steady_clock::time_point mFirstShownAt;
  bool mSceneDirty = true;
  unsigned long mDrawnFrames = 0;
  // What to draw again: the whole frame, or the union of mDamage and what the changed nodes
  // cover now.
  bool mDamageAll = true;
  Rect mDamage;
  std::vector<RefPtr<Node>> mChanged;
};

}  // namespace eng
