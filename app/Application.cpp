#include "app/Application.h"

#include <map>

#include "app/AppState.h"
#include "platform/Device.h"
#include "platform/Director.h"
#include "platform/Log.h"
#include "platform/UserDefault.h"
#include "store/Res.h"
#include "store/StoreKeys.h"

namespace app {
namespace {
Application* gInstance = nullptr;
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
    eng::log("no %s screen in this build", nameOf(which));
    return nullptr;
  }
  return it->second();
}

void Application::startApp() {
  Res::initRes(Res::languageIndex(eng::Device::getLanguageCode()));

  const bool lockActive = eng::UserDefault::getInstance()->getBoolForKey(StoreKeys::kLockActive, false);
  if (state == kStateLock) {
    eng::log("Da nhay vao home screen");
    if (!lockActive) {
      eng::Director::getInstance()->end();
      return;
    }
    const int style =
        eng::UserDefault::getInstance()->getIntegerForKey(StoreKeys::kStyleLock, StoreKeys::kStylePattern);
    if (BaseScreen* screen = createRegistered(style == StoreKeys::kStylePattern ? FirstScreen::kPatternLock
                                                                                : FirstScreen::kPhoneLock))
      switchScreen(screen);
    return;
  }
  eng::log("Da nhay vao menu screen");
  if (BaseScreen* screen = createRegistered(FirstScreen::kMenu)) switchScreen(screen);
}

}  // namespace app
