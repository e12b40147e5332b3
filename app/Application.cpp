/*
 * Holds the process-wide application object and picks what it shows first. startApp loads the
 * language's resources, records a store reset, then branches on the mode: lock mode reads the
 * settings and shows a lock screen or ends the program, other modes show the menu. Screens come
 * from a table of factories, so these must be registered before startApp runs.
 */
#include "app/Application.h"

#include <map>

#include "app/AppState.h"
#include "engine/base/Log.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/storage/UserDefault.h"
#include "store/LockSettings.h"
#include "store/Res.h"
#include "store/StoreKeys.h"

namespace app {
namespace {
Application* gInstance = nullptr;
// A function-local static is built on first use, so a registration from another file's static
// initializer finds a ready map.
std::map<Application::FirstScreen, Application::ScreenFactory>& factories() {
  static std::map<Application::FirstScreen, Application::ScreenFactory> f;
  return f;
}

const char* nameOf(Application::FirstScreen which) {
  switch (which) {
    case Application::FirstScreen::kPatternLock:
      return "pattern lock";
    case Application::FirstScreen::kPhoneLock:
      return "phone-style lock";
    case Application::FirstScreen::kMenu:
      return "menu";
  }
  return "?";
}
}  // namespace

Application* Application::getInstance() {
  if (!gInstance) gInstance = new Application();  // not autoreleased: it lives for the process
  return gInstance;
}

void Application::resetInstanceForTests() {
  if (gInstance) gInstance->release();
  gInstance = nullptr;
}

void Application::registerFirstScreen(FirstScreen which, ScreenFactory factory) {
  if (factory) {
    factories()[which] = std::move(factory);
  } else {
    factories().erase(which);
  }
}

BaseScreen* Application::createRegistered(FirstScreen which) {
  auto it = factories().find(which);
  if (it == factories().end()) {
    eng::logWarning("no %s screen in this build", nameOf(which));
    return nullptr;
  }
  return it->second();
}

void Application::startApp() {
  Res::initRes(Res::languageIndex(eng::Device::getLanguageCode()));
  noteReset();

  if (state == kStateLock) {
    eng::log("Da nhay vao home screen");
    if (!showLock()) {
      // An unreadable store never opens the lock: the screen stays covered and the store is
      // asked again until it answers.
      eng::logWarning("the settings can not be read (%s); the lock stays up and tries again",
                      eng::UserDefault::getInstance()->lastError().c_str());
      // Asks again once a second until showLock returns true; the key lets the callback stop its
      // own timer.
      schedule(
          [this](float) {
            if (showLock()) unschedule(kRetryKey);
          },
          kStoreRetryInterval, kRetryKey);
    }
    return;
  }
  eng::log("Da nhay vao menu screen");
  if (BaseScreen* screen = createRegistered(FirstScreen::kMenu)) switchScreen(screen);
}

void Application::noteReset() {
  auto* store = eng::UserDefault::getInstance();
  if (!store->wasReset()) return;
  // Kept in the new store, so that the menu tells the user also when the lock found it.
  store->setBoolForKey(StoreKeys::kStoreReset, true);
  // When the flush fails, the unsaved change is given up and startup goes on.
  if (!store->flush()) store->discardPending();
}

// True means the settings were read, so the retry can stop, even if no factory was registered for
// the screen. An empty optional from either read gives false before anything is shown or ended.
bool Application::showLock() {
  const std::optional<bool> lockActive = LockSettings::lockActive();
  if (!lockActive) return false;
  if (!*lockActive) {
    eng::Director::getInstance()->end();
    return true;
  }
  const std::optional<int> style = LockSettings::lockStyle();
  if (!style) return false;
  if (BaseScreen* screen =
          createRegistered(*style == StoreKeys::kStylePattern ? FirstScreen::kPatternLock : FirstScreen::kPhoneLock))
    switchScreen(screen);
  return true;
}

}  // namespace app
