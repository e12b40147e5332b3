/*
 * Takes the program through launch, background and foreground. Launch makes sure there is a view,
 * sets the 720 by 1200 design size, runs the application as the scene and then starts it. Going to
 * the background stops the animation and pauses sound before an optional hook runs; coming back
 * undoes both, again with the hook last.
 */
#include "app/LaunchDelegate.h"

#include "app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/HeadlessView.h"

namespace {
std::function<void()>& foregroundHook() {
  static std::function<void()> hook;
  return hook;
}
std::function<void()>& backgroundHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void LaunchDelegate::setForegroundHook(std::function<void()> hook) { foregroundHook() = std::move(hook); }
void LaunchDelegate::setBackgroundHook(std::function<void()> hook) { backgroundHook() = std::move(hook); }

void LaunchDelegate::initGLContextAttrs() {
  eng::GLContextAttrs attrs;
  attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  eng::DisplayView::setGLContextAttrs(attrs);
}

bool LaunchDelegate::applicationDidFinishLaunching() {
  eng::Director* director = eng::Director::getInstance();
  eng::DisplayView* view = director->getDisplayView();
  if (!view) {
    view = eng::HeadlessView::create(720, 1200);
    director->setDisplayView(view);
  }
  director->setDisplayStats(false);
  // EXACT_FIT scales the axes separately: a 1080 by 2400 window gives 1.5 across and 2 down.
  view->setDesignResolutionSize(720, 1200, eng::ResolutionPolicy::EXACT_FIT);
  director->setAnimationInterval(1.0 / 60);
  app::Application* application = app::Application::getInstance();
  // The scene is set running before startApp, which adds a screen's layer to it or ends the
  // director.
  director->runWithScene(application);
  application->startApp();
  application->mScale = eng::Size(view->getScaleX(), view->getScaleY());
  return true;
}

void LaunchDelegate::applicationDidEnterBackground() {
  eng::Director::getInstance()->stopAnimation();
  eng::AudioEngine::getInstance()->pauseAll();
  // The hook may be unset, and calling an empty std::function would throw.
  if (backgroundHook()) backgroundHook()();
}

void LaunchDelegate::applicationWillEnterForeground() {
  eng::Director::getInstance()->startAnimation();
  eng::AudioEngine::getInstance()->resumeAll();
  if (foregroundHook()) foregroundHook()();
}
