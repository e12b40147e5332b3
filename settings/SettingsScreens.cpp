/*
 * Hands the application a factory, which builds the menu only when called.
 */
#include "settings/SettingsScreens.h"

#include "app/Application.h"
#include "settings/MenuScreen.h"

void registerSettingsScreens() {
  app::Application::registerFirstScreen(app::Application::FirstScreen::kMenu, [] { return MenuScreen::create(); });
}
