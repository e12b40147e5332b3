#include "lock/LockScreens.h"

#include "app/Application.h"
#include "app/LaunchDelegate.h"
#include "lock/HomeIphoneScreen.h"
#include "lock/HomeLockScreen.h"

void registerLockScreens() {
  // Phone style ("KeyStyleLock" not 0).
  app::Application::registerFirstScreen("HomeIphoneScreen", [] { return HomeIphoneScreen::create(); });

  // Pattern style ("KeyStyleLock" 0).
  app::Application::registerFirstScreen("HomeLockScreen", [] { return HomeLockScreen::create(); });
  // Back in the foreground, the pattern lock screen takes a new snapshot of the time.
  LaunchDelegate::setForegroundHook([] {
    if (HomeLockScreen* screen = HomeLockScreen::getInstance()) screen->getTime();
  });
}
