#include "lock/LockScreens.h"

#include "app/Application.h"
#include "app/LaunchDelegate.h"
#include "lock/HomeIphoneScreen.h"
#include "lock/HomeLockScreen.h"

void registerLockScreens() {
  using app::Application;
  Application::registerFirstScreen(Application::FirstScreen::kPhoneLock, [] { return HomeIphoneScreen::create(); });
  Application::registerFirstScreen(Application::FirstScreen::kPatternLock, [] { return HomeLockScreen::create(); });
  // Back in the foreground, the pattern lock screen takes a new snapshot of the time; both
  // styles show the time, date and calendar texts of now before the next frame is drawn.
  LaunchDelegate::setForegroundHook([] {
    if (HomeLockScreen* screen = HomeLockScreen::getInstance()) {
      screen->getTime();
      screen->onUpdate(0);
    }
    if (auto* screen = dynamic_cast<HomeIphoneScreen*>(Application::getInstance()->getCurrentScreen()))
      screen->onUpdate(0);
  });
  // Going to the background (the screen goes off) forgets a pattern half drawn or keys typed:
  // the lock comes back fresh.
  LaunchDelegate::setBackgroundHook([] {
    if (HomeLockScreen* screen = HomeLockScreen::getInstance()) screen->forgetDrawing();
    if (auto* screen = dynamic_cast<HomeIphoneScreen*>(Application::getInstance()->getCurrentScreen()))
      screen->forgetEntry();
  });
}
