#pragma once
// The setup screens, opened over a plain screen that stands for the main menu (it counts how
// often its layer is built), with what both setup tests look at.
#include <string>

#include "app/BaseDialog.h"
#include "app/BaseScreen.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/storage/UserDefault.h"
#include "tests/support/AppFixture.h"

namespace testsupport {

class BelowScreen : public BaseScreen {
 public:
  static BelowScreen* create() {
    auto* s = new BelowScreen();
    s->autorelease();
    return s;
  }
  BaseLayer* onCreateLayer() override {
    ++layersBuilt;
    return BaseScreen::onCreateLayer();
  }
  int layersBuilt = 0;
};

template <class Screen>
class SetupScreenFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    mBelow = BelowScreen::create();
    application()->switchScreen(mBelow.get());
    frame();
  }
  void TearDown() override {
    mBelow.reset();
    AppFixture::TearDown();
  }
  // Opened with a plain switch, as the other setup screen does; ready at once.
  eng::RefPtr<Screen> open(int mode) {
    eng::RefPtr<Screen> screen(Screen::create(mode));
    application()->switchScreen(screen.get());
    frame();
    return screen;
  }
  // A dialog over the screen, as the progress spinner would be; kept until the test drops it.
  eng::RefPtr<BaseDialog> openDialog() {
    eng::RefPtr<BaseDialog> dialog(BaseDialog::create());
    application()->addDialog(dialog.get());
    frame();
    return dialog;
  }
  // Drops the store and opens it again: only what was flushed is left.
  static void reopenStore() { eng::UserDefault::destroyInstance(); }
  BaseScreen* current() const { return application()->getCurrentScreen(); }
  static int sounds() { return eng::AudioEngine::getInstance()->playRequests(); }
  // No stored value spells the code out, and the earlier clear keys (stem0..) hold only
  // their "none" value.
  static void expectNoCodeInTheClear(const std::string& canonical, const std::string& earlierStem,
                                     const std::string& none) {
    for (const auto& e : eng::UserDefault::getInstance()->entries()) {
      // A salt or digest is random hex, which may hold any short digit run by chance: it must
      // be hex of its full length instead (or empty, once cleared), which no code in the clear is.
      const bool salt = e.key.size() > 4 && e.key.compare(e.key.size() - 4, 4, "Salt") == 0;
      const bool digest = e.key.size() > 6 && e.key.compare(e.key.size() - 6, 6, "Digest") == 0;
      if (salt || digest) {
        if (e.value.empty()) continue;
        EXPECT_EQ(e.value.size(), salt ? 32u : 64u) << e.key;
        EXPECT_EQ(e.value.find_first_not_of("0123456789abcdef"), std::string::npos) << e.key;
        continue;
      }
      EXPECT_EQ(e.value.find(canonical), std::string::npos) << e.key << " = " << e.value;
      if (e.key.rfind(earlierStem, 0) == 0) {
        EXPECT_EQ(e.value, none) << e.key;
      }
    }
  }

  eng::RefPtr<BelowScreen> mBelow;
};

}  // namespace testsupport
