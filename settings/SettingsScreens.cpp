#include "settings/SettingsScreens.h"

#include "app/Application.h"
#include "settings/MenuScreen.h"

void registerSettingsScreens() {
  app::Application::registerFirstScreen("MenuScreen", [] { return MenuScreen::create(); });
}
