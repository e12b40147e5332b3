#include "lock/LockScreens.h"

#include "app/Application.h"
#include "app/LaunchDelegate.h"
#include "lock/HomeIphoneScreen.h"
#include "lock/HomeLockScreen.h"

void registerLockScreens() {
  using app::Application;
  Application::registerFirstScreen(Application::FirstScreen::kPhoneLock, [] { return HomeIphoneScreen::create(); });
  Application::registerFirstScreen(Application::FirstScreen::kPatternLock, [] { return HomeLockScreen::create(); });
  // Back in the foreground, the pattern lock screen takes a new snapshot of the time.
  LaunchDelegate::setForegroundHook([] {
    if (HomeLockScreen* screen = HomeLockScreen::getInstance()) screen->getTime();
  });
}
