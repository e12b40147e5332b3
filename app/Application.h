#pragma once
// The process-wide application: the one scene (the screen manager) plus the view's scale
// factors recorded at launch. startApp picks the language and the first screen.
#include <functional>
#include <string>

#include "app/ApplicationManager.h"

namespace app {

class Application : public ApplicationManager {
 public:
  static Application* getInstance();
  // Drops the singleton so that the next getInstance starts afresh. Only tests need this: in
  // the program the application lives as long as the process.
  static void resetInstanceForTests();

  const char* kind() const override { return "Application"; }
  void startApp();

  // Screen factories for the first screen of each mode: the lock screens and the main menu
  // register themselves here, so the shell does not depend on the screens it starts.
  using ScreenFactory = std::function<BaseScreen*()>;
  static void registerFirstScreen(const std::string& name, ScreenFactory factory);
  static BaseScreen* createRegistered(const std::string& name);

  eng::Size mScale;  // (horizontal, vertical) pixels per design point; (0, 0) until launch ends

 private:
  Application() = default;
};

}  // namespace app
