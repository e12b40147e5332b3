#include "app/Application.h"

#include <map>

#include "app/AppState.h"
#include "platform/Device.h"
#include "platform/Director.h"
#include "platform/Log.h"
#include "platform/UserDefault.h"
#include "store/Res.h"

namespace app {
namespace {
Application* gInstance = nullptr;
std::map<std::string, Application::ScreenFactory>& factories() {
  static std::map<std::string, Application::ScreenFactory> f;
  return f;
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

void Application::registerFirstScreen(const std::string& name, ScreenFactory factory) {
  factories()[name] = std::move(factory);
}

BaseScreen* Application::createRegistered(const std::string& name) {
  auto it = factories().find(name);
  if (it == factories().end() || !it->second) {
    eng::log("no screen %s in this build", name.c_str());
    return nullptr;
  }
  return it->second();
}

void Application::startApp() {
  const std::string code = eng::Device::getLanguageCode();
  Res::initRes(code == "vi" || code == "vn" ? 0 : 1);

  const bool lockActive = eng::UserDefault::getInstance()->getBoolForKey("LockActive", false);
  if (state == kStateLock) {
    eng::log("Da nhay vao home screen");
    if (!lockActive) {
      eng::Director::getInstance()->end();
      return;
    }
    const int style = eng::UserDefault::getInstance()->getIntegerForKey("KeyStyleLock", 0);
    if (BaseScreen* screen = createRegistered(style == 0 ? "HomeLockScreen" : "HomeIphoneScreen"))
      switchScreen(screen);
    return;
  }
  eng::log("Da nhay vao menu screen");
  if (BaseScreen* screen = createRegistered("MenuScreen")) switchScreen(screen);
}

}  // namespace app
