// What the passcode setup and the pattern setup do alike, written once for both: a passcode is
// typed on the keypad (four keys make the candidate), a pattern is drawn over the grid and
// offered with OK; either is then entered again to confirm. Each test runs for both screens.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "app/BaseDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "settings/SetPassScreen.h"
#include "settings/SetPinScreen.h"
#include "store/LockCodeStore.h"
#include "tests/support/SetupScreenFixture.h"
#include "tests/support/StoreHold.h"
#include "widgets/KeypadLayout.h"
#include "widgets/PatternGrid.h"

namespace {

using Phase = eng::EventDispatcher::TouchPhase;

// Codes are written as the user enters them: the digits on the keys typed, the numbers (1 to 9)
// of the nodes drawn through.
struct Passcode {
  using Screen = SetPinScreen;
  using OtherScreen = SetPassScreen;
  static constexpr int kStyle = 1;  // the lock style that asks for this code
  static LockCodeStore::PinKeys keys(const std::string& code) {
    LockCodeStore::PinKeys keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = (code.at(i) - '0' + 9) % 10;
    return keys;
  }
  static void save(const std::string& code) { LockCodeStore::savePin(keys(code)); }
  static bool has() { return LockCodeStore::hasPin(); }
  static bool check(const std::string& code) { return LockCodeStore::checkPin(keys(code)); }
  // As the store spells it (key indices), and the earlier clear keys with their "none" value.
  static std::string canonical(const std::string& code) {
    std::string s;
    for (int k : keys(code)) s += char('0' + k);
    return s;
  }
  static constexpr const char* kEarlierStem = "number_pin";
  static constexpr const char* kEarlierNone = "-1";
};

struct Pattern {
  using Screen = SetPassScreen;
  using OtherScreen = SetPinScreen;
  static constexpr int kStyle = 0;
  static LockCodeStore::PatternSequence sequence(const std::string& code) {
    LockCodeStore::PatternSequence sequence{};
    for (std::size_t i = 0; i < code.size(); ++i) sequence[i] = code[i] - '0';
    return sequence;
  }
  static void save(const std::string& code) { LockCodeStore::savePattern(sequence(code)); }
  static bool has() { return LockCodeStore::hasPattern(); }
  static bool check(const std::string& code) { return LockCodeStore::checkPattern(sequence(code)); }
  static std::string canonical(const std::string& code) { return code + std::string(9 - code.size(), '0'); }
  static constexpr const char* kEarlierStem = "KeyPosLock";
  static constexpr const char* kEarlierNone = "0";
};

template <class Code>
struct OtherOf;
template <>
struct OtherOf<Passcode> {
  using type = Pattern;
};
template <>
struct OtherOf<Pattern> {
  using type = Passcode;
};

// Where the back button sits on both screens.
constexpr eng::Vec2 kBack{50, 1150};
// A point the back button covers during the last 0.02 s of the slide-in.
constexpr eng::Vec2 kLateTap{15, 1150};
constexpr eng::Vec2 kOk{360, 100};

template <class Code>
class CodeSetupScreenTest : public testsupport::SetupScreenFixture<typename Code::Screen> {
 protected:
  using Screen = typename Code::Screen;
  using Other = typename OtherOf<Code>::type;
  static constexpr bool kPasscode = std::is_same_v<Code, Passcode>;

  // Types the digits, or draws through the nodes.
  void enter(const std::string& code) {
    if constexpr (kPasscode) {
      for (char c : code) {
        const eng::Vec2 p = KeypadLayout::keyCentre((c - '0' + 9) % 10);
        this->tap(p.x, p.y);
      }
    } else {
      std::vector<eng::Vec2> points;
      for (char c : code) points.push_back(PatternGrid::nodeCentre(c - '0' - 1));
      this->drawThrough(points);
    }
  }
  // Enters a new code as the candidate, to be confirmed.
  void offer(const std::string& code) {
    enter(code);
    if constexpr (!kPasscode) this->tap(kOk.x, kOk.y);
  }
  // Asking for a new code (neither proving the stored one nor confirming).
  static bool entering(Screen* screen) {
    if constexpr (kPasscode) {
      return screen->getStage() == SetPinScreen::kStageEnter;
    } else {
      return !screen->isCheckOld() && !screen->isConfirm();
    }
  }
  static bool confirming(Screen* screen) {
    if constexpr (kPasscode) {
      return screen->getStage() == SetPinScreen::kStageConfirm;
    } else {
      return screen->isConfirm();
    }
  }
  // Nothing of a code entered shows: no key typed, no drawing offered.
  static bool nothingEntered(Screen* screen) {
    if constexpr (kPasscode) {
      return screen->keypad()->input().empty();
    } else {
      auto* menu = screen->getLayer() ? screen->getLayer()->getChildByName("menu") : nullptr;
      auto* ok = menu ? dynamic_cast<eng::MenuItemImage*>(menu->getChildByName("btOk")) : nullptr;
      return ok && !ok->isVisible();
    }
  }
  static bool backButtonAt(BaseScreen* screen, const eng::Vec2& point) {
    eng::Node* menu = screen->getLayer() ? screen->getLayer()->getChildByName("menu") : nullptr;
    auto* back = menu ? dynamic_cast<eng::MenuItemImage*>(menu->getChildByName("btBack")) : nullptr;
    return back && back->hitTest(point);
  }
  static void setStyle(int style) {
    eng::UserDefault::getInstance()->setIntegerForKey("KeyStyleLock", style);
    eng::UserDefault::getInstance()->flush();
  }
  static int style() { return eng::UserDefault::getInstance()->getIntegerForKey("KeyStyleLock", -1); }
};

class CodeNames {
 public:
  template <class Code>
  static std::string GetName(int) {
    return std::is_same_v<Code, Passcode> ? "Passcode" : "Pattern";
  }
};

using Codes = ::testing::Types<Passcode, Pattern>;
TYPED_TEST_SUITE(CodeSetupScreenTest, Codes, CodeNames);

TYPED_TEST(CodeSetupScreenTest, BackLeavesWithoutSavingOnlyOnceTheScreenIsReady) {
  using Screen = typename TypeParam::Screen;
  struct Case {
    const char* name;
    bool button;
  } cases[] = {{"back button", true}, {"back key", false}};
  for (const auto& c : cases) {
    // Slid in as the main menu opens it.
    eng::RefPtr<Screen> screen(Screen::create(0));
    this->application()->switchScreenWithAni(screen.get());
    // Nearly in: the back button is already under the finger.
    this->step(0.24f, 0.01f);
    EXPECT_FALSE(screen->isEnable()) << c.name;
    int before = this->sounds();
    if (c.button) {
      ASSERT_TRUE(this->backButtonAt(screen.get(), kLateTap)) << c.name;
      this->touch(Phase::BEGAN, kLateTap.x, kLateTap.y);
      this->touch(Phase::ENDED, kLateTap.x, kLateTap.y);
    } else {
      this->key();
    }
    EXPECT_EQ(this->current(), screen.get()) << c.name << ": not ready during the slide-in";
    EXPECT_EQ(this->sounds(), before) << c.name;
    this->step(0.3f);
    ASSERT_TRUE(screen->isEnable()) << c.name;

    this->offer(TestFixture::kPasscode ? "1234" : "12");  // a candidate, never stored
    ASSERT_TRUE(this->confirming(screen.get())) << c.name;
    before = this->sounds();
    if (c.button) {
      this->tap(kBack.x, kBack.y);
    } else {
      this->key();
    }
    EXPECT_EQ(this->current(), this->mBelow.get()) << c.name;
    EXPECT_EQ(this->sounds() - before, c.button ? 1 : 0) << c.name << ": only the button clicks";
    // Sliding out, it takes nothing more: the candidate entered now is no confirmation.
    this->enter(TestFixture::kPasscode ? "1234" : "12");
    this->step(0.3f);
    EXPECT_EQ(this->application()->getListScreen().size(), 1u) << c.name;
    this->reopenStore();
    EXPECT_FALSE(TypeParam::has()) << c.name;
  }
}

// A confirmation the store refuses (another program holds it) is no save: the screen stays,
// nothing is stored and the user is told; once the store can be written, the code is saved.
TYPED_TEST(CodeSetupScreenTest, ACodeThatCannotBeSavedKeepsTheScreenAndStoresNothing) {
  const std::string code = TestFixture::kPasscode ? "1230" : "159";
  auto screen = this->open(0);
  this->offer(code);
  testsupport::StoreHold other;
  ASSERT_TRUE(other.hold("IMMEDIATE"));
  EXPECT_EQ(this->toastText(), "");
  this->enter(code);
  EXPECT_EQ(this->current(), screen.get()) << "left as if saved";
  EXPECT_FALSE(TypeParam::has()) << "shows a code that was not stored";
  EXPECT_EQ(this->toastText(), "Could not save! Try again.") << "the user is not told";
  EXPECT_FLOAT_EQ(this->toastSeconds(), 2.0f);
  other.release();
  // The passcode setup asks for the passcode afresh; the pattern setup asks for the
  // confirmation once more.
  if constexpr (TestFixture::kPasscode) {
    EXPECT_TRUE(this->entering(screen.get()));
    this->offer(code);
  } else {
    EXPECT_TRUE(this->confirming(screen.get()));
  }
  this->enter(code);
  EXPECT_EQ(this->current(), this->mBelow.get());
  this->reopenStore();
  EXPECT_TRUE(TypeParam::check(code));
}

TYPED_TEST(CodeSetupScreenTest, BackDoesNothingWhileADialogIsOpen) {
  auto screen = this->open(0);
  eng::RefPtr<BaseDialog> dialog = this->openDialog();
  const int before = this->sounds();
  this->key();
  this->tap(kBack.x, kBack.y);
  this->enter(TestFixture::kPasscode ? "1" : "123");
  EXPECT_EQ(this->current(), screen.get());
  EXPECT_TRUE(this->nothingEntered(screen.get()));
  EXPECT_EQ(this->sounds(), before);
  this->application()->removeDialog(dialog.get());
  this->frame();
  this->key();
  EXPECT_EQ(this->current(), this->mBelow.get());
}

// Switching the lock's style to this code: a code stored already is proven first, then the
// other setup (mode 2) takes over to set the other code; backing out of it changes nothing.
TYPED_TEST(CodeSetupScreenTest, StyleModeProvesTheCodeThenHandsOverToTheOtherSetup) {
  const bool passcode = TestFixture::kPasscode;
  const std::string code = passcode ? "9999" : "51";
  TypeParam::save(code);
  this->setStyle(TypeParam::kStyle);
  auto screen = this->open(1);
  this->enter(passcode ? "9998" : "52");
  EXPECT_EQ(this->current(), screen.get());
  this->step(0.4f);  // the passcode's shake
  this->enter(code);

  // This setup has gone; the other one stands over the screen below.
  auto* other = dynamic_cast<typename TypeParam::OtherScreen*>(this->current());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->getMode(), 2);
  ASSERT_EQ(this->application()->getListScreen().size(), 2u);
  EXPECT_EQ(this->application()->getListScreen().at(0), this->mBelow.get());
  EXPECT_EQ(screen->getLayer(), nullptr);
  EXPECT_FALSE(screen->getTouchListener());

  // Backing out of the other setup leaves the style and the code as they were: with the back
  // key out of the pattern setup, with the button (which clicks) out of the passcode setup.
  const int before = this->sounds();
  if (passcode) {
    this->key();
  } else {
    this->tap(kBack.x, kBack.y);
    EXPECT_EQ(this->sounds() - before, 1);
  }
  EXPECT_EQ(this->current(), this->mBelow.get());
  this->reopenStore();
  EXPECT_EQ(this->style(), TypeParam::kStyle);
  EXPECT_TRUE(TypeParam::check(code));
  EXPECT_FALSE(TestFixture::Other::has());
}

TYPED_TEST(CodeSetupScreenTest, StyleModeWithoutAStoredCodeJustSetsOne) {
  const std::string code = TestFixture::kPasscode ? "2468" : "357";
  this->setStyle(TypeParam::kStyle);
  auto screen = this->open(1);
  EXPECT_TRUE(this->entering(screen.get()));
  this->offer(code);
  this->enter(code);
  EXPECT_EQ(this->current(), this->mBelow.get());
  EXPECT_EQ(this->application()->getListScreen().size(), 1u);
  this->reopenStore();
  EXPECT_TRUE(TypeParam::check(code));
  EXPECT_EQ(this->style(), TypeParam::kStyle);
}

// Opened from the other setup (mode 2): the new code replaces the other one, and the lock
// switches to this code's style; backing out saves nothing.
TYPED_TEST(CodeSetupScreenTest, ModeTwoReplacesTheOtherCodeAndSwitchesTheStyle) {
  using Other = typename TestFixture::Other;
  const std::string old = TestFixture::kPasscode ? "159" : "1234";  // the other code
  const std::string code = TestFixture::kPasscode ? "1357" : "147";
  Other::save(old);
  this->setStyle(Other::kStyle);

  this->open(2);
  this->enter(TestFixture::kPasscode ? "13" : "147");  // half a passcode, or a drawing before OK
  this->key();
  EXPECT_EQ(this->current(), this->mBelow.get());
  this->reopenStore();
  EXPECT_EQ(this->style(), Other::kStyle);
  EXPECT_TRUE(Other::check(old));
  EXPECT_FALSE(TypeParam::has());

  auto screen = this->open(2);
  EXPECT_TRUE(this->entering(screen.get()));
  this->offer(code);
  this->enter(code);
  EXPECT_EQ(this->current(), this->mBelow.get());
  this->reopenStore();
  EXPECT_EQ(this->style(), TypeParam::kStyle);
  EXPECT_FALSE(Other::has());
  EXPECT_FALSE(Other::check(old));
  EXPECT_TRUE(TypeParam::check(code));
  this->expectNoCodeInTheClear(TypeParam::canonical(code), TypeParam::kEarlierStem, TypeParam::kEarlierNone);
  // Nor is the old code left in the clear anywhere (a salt or digest is random hex, which may
  // hold any short run of digits by chance).
  for (const auto& e : eng::UserDefault::getInstance()->entries()) {
    const bool hex = e.key.find("Salt") != std::string::npos || e.key.find("Digest") != std::string::npos;
    if (!hex) {
      EXPECT_EQ(e.value.find(Other::canonical(old)), std::string::npos) << e.key;
    }
    if (e.key.rfind(Other::kEarlierStem, 0) == 0) {
      EXPECT_EQ(e.value, Other::kEarlierNone) << e.key;
    }
  }
}

}  // namespace
