#pragma once
// The process-wide application: the one scene (the screen manager) plus the view's scale
// factors recorded at launch. startApp picks the language and the first screen.
#include <functional>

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

  // The screens a mode can start with. The lock screens and the main menu register their
  // factories here, so the shell does not depend on the screens it starts.
  enum class FirstScreen { kPatternLock, kPhoneLock, kMenu };
  using ScreenFactory = std::function<BaseScreen*()>;
  // An empty factory removes the one registered.
  static void registerFirstScreen(FirstScreen which, ScreenFactory factory);
  // Null (and a log line) when none is registered.
  static BaseScreen* createRegistered(FirstScreen which);

  eng::Size mScale;  // (horizontal, vertical) pixels per design point; (0, 0) until launch ends

  // How often lock mode asks a store that could not be read again.
  static constexpr float kStoreRetryInterval = 1.0f;

 private:
  Application() = default;
  static constexpr const char* kRetryKey = "retryStore";
  // Lock mode: the lock screen of the stored style, or the end when the lock is off. False
  // (nothing shown, nothing ended) when the store could not be read.
  bool showLock();
  // After a store that was damaged beyond its copy: remembered for the menu to tell.
  void noteReset();
};

}  // namespace app
