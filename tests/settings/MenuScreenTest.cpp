// The main menu driven through the application as a user would: taps on its rows and its back
// button, the back key, and what it stores, what the host hears and which screens it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/BaseDialog.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "settings/MenuScreen.h"
#include "settings/SelectPatternScreen.h"
#include "settings/SetPassScreen.h"
#include "settings/SetPinScreen.h"
#include "settings/SettingsScreens.h"
#include "settings/SetupBgScreen.h"
#include "store/LockCodeStore.h"
#include "tests/support/AppFixture.h"
#include "tests/support/StoreHold.h"
#include "widgets/Toast.h"

namespace {

using Phase = eng::EventDispatcher::TouchPhase;

// Slightly more than a transition of the screen manager.
constexpr float kSettle = 0.35f;
// Points on the rows, clear of the style buttons unless meant.
constexpr float kX = 400;
// One point for each row that is tapped. Rows are 130 high and these values sit in the middle of
// theirs: 385 lies halfway between the bounds 320 and 450 that RowBoundaries checks. The share row
// is taller, so 255 is above its middle.
constexpr float kStyleY = 1035, kActiveY = 905, kPasswordY = 775, kPatternY = 645, kRateY = 385, kShareY = 255;
// On the style row x decides too: 100 hits the left button, 600 the right one, and 370 falls in
// the gap between them.
constexpr float kPatternButtonX = 100, kIphoneButtonX = 600, kBetweenButtonsX = 370;

const char* const kSelected = "menu/menu_icon_style_sl.png";
const char* const kUnselected = "menu/menu_icon_style.png";

// Drives one MenuScreen at a time. What must be in the store or the language has to be set before
// open(), because the menu reads it while it opens; afterwards a test compares the menu, the store
// and the list of host calls.
class MenuScreenTest : public testsupport::AppFixture {
 protected:
  // Puts a new menu on the screen without a transition, so one frame is enough before the first
  // tap. Calling it again in a test stands for a later opening with the same store.
  MenuScreen* open() {
    mMenu = MenuScreen::create();
    application()->switchScreen(mMenu);
    frame();
    return mMenu;
  }

  // Asks for the instance at each use. A pointer kept by a test would dangle after restartStore(),
  // which destroys the object.
  static eng::UserDefault* store() { return eng::UserDefault::getInstance(); }
  // Drops the store as a new process would: only what was flushed is read back.
  static void restartStore() { eng::UserDefault::destroyInstance(); }
  // A menu opened before: the first use is over.
  static void setStored(bool active, int style) {
    // Without this the menu takes the opening for a first use and overwrites the two values below
    // with "on" and style 0.
    store()->setBoolForKey("KeyFirstUsing", false);
    store()->setBoolForKey("LockActive", active);
    store()->setIntegerForKey("KeyStyleLock", style);
    store()->flush();
  }
  static void storePattern() {
    // The digits themselves don't matter here: no test enters the code, they depend on whether one
    // is stored.
    LockCodeStore::savePattern({1, 2, 3, 6, 9, 0, 0, 0, 0});
    store()->flush();
  }
  static void storePin() {
    LockCodeStore::savePin({0, 1, 2, 9});
    store()->flush();
  }
  // The default -7 is no style, so a missing key can't pass for style 0 or 1.
  static int storedStyle() { return store()->getIntegerForKey("KeyStyleLock", -7); }
  static bool storedActive() { return store()->getBoolForKey("LockActive", false); }

  // A running total, so tests remember the number before a tap and compare the difference.
  static int sounds() { return eng::AudioEngine::getInstance()->playRequests(); }
  // Counts exact matches, arguments included, since the start of the test. Calls from earlier
  // openings in the same test are still in the list.
  long calls(const std::string& call) const { return std::count(hostCalls().begin(), hostCalls().end(), call); }
  BaseScreen* current() const { return application()->getCurrentScreen(); }
  // Goes through getLayer() each time because the menu builds a new layer when the user comes back
  // to it; a node kept from before may be gone.
  eng::Node* child(const std::string& name) const { return mMenu->getLayer()->getChildByName(name); }
  // A missing sprite or frame gives an empty name, so a comparison with a picture fails in the
  // test instead of crashing it.
  static std::string picture(const eng::Sprite* sprite) {
    return sprite && sprite->getSpriteFrame() ? sprite->getSpriteFrame()->getFile() : "";
  }
  // Which style the two buttons show as selected: 0, 1, or -1 when they disagree.
  int shownStyle() const {
    // Both pictures are compared, so a state with two selected buttons, none, or a missing one
    // comes out as -1 and not as a style.
    const std::string p = picture(named<eng::Sprite>(mMenu, "stylePattern")),
                      i = picture(named<eng::Sprite>(mMenu, "styleIphone"));
    if (p == kSelected && i == kUnselected) return 0;
    if (p == kUnselected && i == kSelected) return 1;
    return -1;
  }
  // A touch that ends elsewhere than it began. The frame after each phase lets the application
  // handle it before the next one arrives.
  void drag(float x0, float y0, float x1, float y1) {
    touch(Phase::BEGAN, x0, y0);
    frame();
    touch(Phase::MOVED, x1, y1);
    frame();
    touch(Phase::ENDED, x1, y1);
    frame();
  }
  // The back key on a screen that the menu opened, and the way back to the menu.
  void backOut() {
    key();
    // The way back is animated, and the menu ignores back until it is ready again, so the step
    // outlasts the transition.
    step(kSettle);
  }

  MenuScreen* mMenu = nullptr;
};

// ---- first use and what the layer shows

// Settings found damaged beyond their copy were started afresh: the menu tells it once.
TEST_F(MenuScreenTest, SettingsThatWereResetAreToldOnceInBothLanguages) {
  const struct {
    const char* language;
    const char* text;
  } cases[] = {{"en", "Settings were damaged and reset."}, {"vi", "Cài đặt bị hỏng và đã được đặt lại."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    setLanguage(c.language);
    // Set by hand to stand for a store that has just been started afresh; the second language
    // needs it set again, since the first opening clears it.
    store()->setBoolForKey("KeyStoreReset", true);
    ASSERT_TRUE(store()->flush());
    open();
    EXPECT_EQ(toastText(), c.text);
    // Lets the first toast run out. Otherwise its text could still be there at the second opening
    // and be mistaken for a second message.
    step(3.0f);
    restartStore();
    // The default is true, so this passes only if false was really written and flushed; a key that
    // was merely absent would fail.
    EXPECT_FALSE(store()->getBoolForKey("KeyStoreReset", true));
    open();
    EXPECT_EQ(toastText(), "") << "told twice";
  }
}

// With an empty store the opening itself must choose the state: lock on, pattern style, and the
// first-use mark cleared.
TEST_F(MenuScreenTest, FirstUseSwitchesTheLockOnAndTellsTheHostBeforeTheBanner) {
  open();
  // The whole list is compared, so the order counts as well, and an additional call would fail.
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"AppActivity.setActive(1)", "AppActivity.showAdBannerBottom()"}));
  EXPECT_TRUE(mMenu->isActive());
  EXPECT_TRUE(named<eng::Sprite>(mMenu, "tick")->isVisible());
  EXPECT_EQ(named<eng::Label>(mMenu, "lbActive")->getString(), "Deactive lock screen");
  EXPECT_EQ(picture(named<eng::Sprite>(mMenu, "iconActive")), "menu/menu_icon_unlock.png");

  // Reads back from what was flushed, which shows that the opening saved its choices without
  // waiting for the menu to close.
  restartStore();
  EXPECT_FALSE(store()->getBoolForKey("KeyFirstUsing", true));
  EXPECT_TRUE(storedActive());
  EXPECT_EQ(storedStyle(), 0);

  // The next opening is no first use: nothing is written and the host hears nothing of it.
  store()->setBoolForKey("LockActive", false);
  store()->flush();
  open();
  // The one call is from the first opening; a second first use would make it two and would also
  // switch the lock on again.
  EXPECT_EQ(calls("AppActivity.setActive(1)"), 1);
  EXPECT_FALSE(mMenu->isActive());
  EXPECT_FALSE(named<eng::Sprite>(mMenu, "tick")->isVisible());
  EXPECT_EQ(named<eng::Label>(mMenu, "lbActive")->getString(), "Active lock screen");
  EXPECT_EQ(picture(named<eng::Sprite>(mMenu, "iconActive")), "menu/menu_icon_lock.png");
}

// The missing mark alone makes it a first use, even though other keys exist: the stored "off" and
// style 1 are replaced by "on" and style 0.
TEST_F(MenuScreenTest, AStoreThatLostTheFirstUseKeyShowsThePatternStyleAgain) {
  store()->setBoolForKey("LockActive", false);
  store()->setIntegerForKey("KeyStyleLock", 1);
  store()->flush();
  open();
  EXPECT_EQ(storedStyle(), 0);
  EXPECT_TRUE(storedActive());
  EXPECT_EQ(shownStyle(), 0) << "the buttons show what the store now holds";
}

TEST_F(MenuScreenTest, LayoutOfTheHeaderRowsAndStyleButtons) {
  setStored(false, 0);
  open();
  // The columns are measured in icon widths: icons stand at w and their texts at 2 * w. Taking w
  // from the picture keeps the table valid if the picture changes size.
  const float w = eng::Sprite::create("menu/menu_icon_lock.png")->getContentSize().width;
  struct Place {
    const char* name;
    float x, y;
  };
  const Place places[] = {
      {"background", 360, 600},
      {"titleBar", 360, 1150},
      {"title", 360, 1150},
      {"iconActive", w, 905},
      {"iconPassword", w, 775},
      {"iconPattern", w, 645},
      {"iconBackground", w, 515},
      {"iconRate", w, 385},
      {"iconShare", w, 255},
      {"lbActive", 2 * w, 905},
      {"lbPassword", 2 * w, 775},
      {"lbPattern", 2 * w, 645},
      {"lbBackground", 2 * w, 515},
      {"lbRate", 2 * w, 385},
      {"lbShare", 2 * w, 255},
      {"stylePattern", w, 1035},
      {"lbStylePattern", 2 * w, 1035},
      {"lbStyleIphone", 650, 1035},
      {"tick", 630, 905},
      {"menu", 0, 0},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    eng::Node* node = child(p.name);
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getPositionX(), p.x);
    EXPECT_FLOAT_EQ(node->getPositionY(), p.y);
  }
  auto* back = child("menu")->getChildByName("btBack");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getPosition(), eng::Vec2(50, 1150));

  auto* iphone = static_cast<eng::Label*>(child("lbStyleIphone"));
  EXPECT_EQ(iphone->getAnchorPoint(), eng::Vec2(1, 0.5f));
  // The text is anchored at its right edge, x 650, so the button's place follows from the drawn
  // width. A text drawn 100 wide would put the button at 650 - 100 - 70 = 480.
  EXPECT_FLOAT_EQ(child("styleIphone")->getPositionX(),
                  650 - iphone->getContentSize().width * iphone->getScaleX() - 70);
  EXPECT_EQ(child("lbShare")->getAnchorPoint(), eng::Vec2(0, 0.5f));

  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    eng::Node* line = child("line" + std::to_string(i));
    ASSERT_NE(line, nullptr);
    // The lines lie on the row bounds: 970, 840, 710, 580, 450 and 320, the same values at which
    // RowBoundaries sees the row number change. Moving one without the other would make taps miss
    // the row that is seen.
    EXPECT_EQ(line->getPosition(), eng::Vec2(360, 970 - 130.f * i));
    EXPECT_EQ(line->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(line->getScaleX(), 0.96f);
    EXPECT_FLOAT_EQ(line->getScaleY(), 1.5f);
  }

  eng::Label* warning = named<eng::Label>(mMenu, "warning");
  EXPECT_FALSE(warning->isVisible());
  EXPECT_EQ(warning->getString(), "Not password!");
  // The height depends on the font, so the place is checked against the label's own height and not
  // a fixed number.
  EXPECT_FLOAT_EQ(warning->getPositionY(), warning->getContentSize().height);
  const eng::Color4B blue = warning->getTextColor();
  EXPECT_EQ((std::vector<int>{blue.r, blue.g, blue.b, blue.a}), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_FALSE(named<eng::Sprite>(mMenu, "tick")->isVisible());
  EXPECT_FLOAT_EQ(named<eng::Sprite>(mMenu, "tick")->getScaleX(), 0.5f);
  EXPECT_EQ(mMenu->listFrame().size(), 4u);
  EXPECT_EQ(static_cast<eng::Label*>(child("title"))->getString(), "VELMORA");
  EXPECT_EQ(shownStyle(), 0);
}

TEST_F(MenuScreenTest, VietnameseTexts) {
  setLanguage("vi");
  setStored(true, 1);
  open();
  EXPECT_EQ(static_cast<eng::Label*>(child("title"))->getString(), "KHÓA MÀN HÌNH");
  EXPECT_EQ(named<eng::Label>(mMenu, "lbActive")->getString(), "Huỷ kích hoạt");
  EXPECT_EQ(static_cast<eng::Label*>(child("lbStylePattern"))->getString(), "Hình ảnh");
  EXPECT_EQ(shownStyle(), 1);
}

TEST_F(MenuScreenTest, TheTickPlaysItsFourFramesOnceWhenTheLockIsSwitchedOn) {
  setStored(true, 0);
  open();
  // Opened with the lock on: the tick stands finished; it plays only for a change.
  EXPECT_TRUE(named<eng::Sprite>(mMenu, "tick")->isVisible());
  // The picture holds the frames side by side, and 300 is where the last one begins. A smaller x
  // means that the tick is still playing.
  EXPECT_FLOAT_EQ(named<eng::Sprite>(mMenu, "tick")->getTextureRect().origin.x, 300);
  EXPECT_EQ(named<eng::Sprite>(mMenu, "tick")->getNumberOfRunningActions(), 0u);
  tap(kX, kActiveY);  // off
  tap(kX, kActiveY);  // on again: the tick plays from its first frame
  EXPECT_LT(named<eng::Sprite>(mMenu, "tick")->getTextureRect().origin.x, 300);
  // Longer than the four frames take, so the tick has come to rest on the last one.
  step(0.45f);
  EXPECT_FLOAT_EQ(named<eng::Sprite>(mMenu, "tick")->getTextureRect().origin.x, 300);
}

TEST_F(MenuScreenTest, ComingBackTheActivationRowShowsTheStoredStateFromTheFirstFrame) {
  struct Case {
    bool active;
    const char* text;
    const char* icon;
  } cases[] = {
      {true, "Deactive lock screen", "menu/menu_icon_unlock.png"},
      {false, "Active lock screen", "menu/menu_icon_lock.png"},
  };
  for (const auto& c : cases) {
    setStored(c.active, 0);
    open();
    // Any row that opens a screen would do; leaving is what makes the menu build its layer again
    // on return.
    tap(kX, kPasswordY);
    step(kSettle);
    key();  // back: the menu's layer is built again and comes in
    frame();
    frame();
    ASSERT_NE(mMenu->getLayer(), nullptr);
    // Makes sure the checks below look at the menu while it is still moving. If it had already
    // settled, a wrong first frame would go unnoticed.
    ASSERT_GT(mMenu->getLayer()->getNumberOfRunningActions(), 0u) << "still coming in";
    EXPECT_EQ(named<eng::Label>(mMenu, "lbActive")->getString(), c.text);
    EXPECT_EQ(picture(named<eng::Sprite>(mMenu, "iconActive")), c.icon);
    EXPECT_EQ(named<eng::Sprite>(mMenu, "tick")->isVisible(), c.active);
    step(kSettle);
    EXPECT_EQ(named<eng::Label>(mMenu, "lbActive")->getString(), c.text);
    // Returning is not a change of state, so the tick must stand finished and not play again.
    EXPECT_EQ(named<eng::Sprite>(mMenu, "tick")->getNumberOfRunningActions(), 0u) << "no tick replayed";
    if (c.active) {
      EXPECT_FLOAT_EQ(named<eng::Sprite>(mMenu, "tick")->getTextureRect().origin.x, 300);
    }
  }
}

// ---- rows

// Phone style, lock off, no code: every row shows what it does with one tap.
TEST_F(MenuScreenTest, RowBoundaries) {
  struct Case {
    float y;
    int row;
    const char* effect;
  };
  // The bounds agree with (y - 190) / 130 cut off toward zero: 450 gives 2, 449.5 gives 1.99 and
  // so 1. Because of the cut, row 0 reaches below 190: 60.5 gives -0.99 and so 0, while 60 gives
  // exactly -1. Above the style row, 1100 gives 7, which does nothing.
  const Case cases[] = {
      {0, -1, ""},        {59, -1, ""},          {60, -1, ""},           {60.5f, 0, "share"},
      {100, 0, "share"},  {189, 0, "share"},     {190, 0, "share"},      {319.5f, 0, "share"},
      {320, 1, "rate"},   {449.5f, 1, "rate"},   {450, 2, "background"}, {579.5f, 2, "background"},
      {580, 3, "themes"}, {709.5f, 3, "themes"}, {710, 4, "code"},       {839.5f, 4, "code"},
      {840, 5, "switch"}, {969.5f, 5, "switch"}, {970, 6, "style"},      {1099.5f, 6, "style"},
      {1100, 7, ""},      {1150, 7, ""},         {1199, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "y = " << c.y);
    // Stored anew for each case, since the one before may have changed it. Lock off and style 1
    // are chosen so that a tap on the switch or on the left style button leaves a visible
    // difference.
    setStored(false, 1);
    open();
    // The opening has already called the host for its banner; remembering the count leaves only
    // what the touch adds.
    const std::size_t before = hostCalls().size();
    // The x of the left style button serves for the other rows too, as they react across it.
    touch(Phase::BEGAN, kPatternButtonX, c.y);
    EXPECT_EQ(mMenu->touchRow(), c.row);
    touch(Phase::ENDED, kPatternButtonX, c.y);
    frame();
    std::string effect;
    const std::vector<std::string> added(hostCalls().begin() + long(before), hostCalls().end());
    // The added calls must be exactly this one, so a row that called the host twice would give no
    // effect and fail.
    if (added == std::vector<std::string>{"AppActivity.share(Velmora)"}) effect = "share";
    if (added == std::vector<std::string>{"AppActivity.rate()"}) effect = "rate";
    // Effects are joined in one string. A touch that did two things gives something like
    // "switchstyle", which matches no case.
    if (storedActive()) effect += "switch";
    if (storedStyle() == 0) effect += "style";
    if (current() != mMenu) {
      auto* pin = dynamic_cast<SetPinScreen*>(current());
      // Mode 0 is the setup of a new code; the proof asked for before a change of style opens the
      // same screen in mode 1.
      if (pin && pin->getMode() == 0)
        effect += "code";
      else if (dynamic_cast<SelectPatternScreen*>(current()))
        effect += "themes";
      else if (dynamic_cast<SetupBgScreen*>(current()))
        effect += "background";
      else
        effect += "other screen";
    }
    EXPECT_EQ(effect, c.effect);
    // Lets a transition that the touch started finish before the next case puts up its own menu.
    step(kSettle);
  }
}

TEST_F(MenuScreenTest, ATouchThatEndsOnAnotherRowDoesNothing) {
  setStored(false, 1);
  open();
  const int soundsBefore = sounds();
  // Starts at y 400, in the rate row (320 to 450), and ends at 500, in the background row (450 to
  // 580).
  drag(kX, kRateY + 15, kX, 500);  // from "Rate" to "Background"
  drag(kX, 500, kX, kRateY);       // and back
  drag(kX, kActiveY, kX, kPasswordY);
  // From the style row to 960, just under its lower bound of 970 and so on the switch row. Neither
  // the style nor the lock may change.
  drag(kPatternButtonX, kStyleY, kPatternButtonX, 960);
  EXPECT_TRUE(hostCalls().size() == 1) << "only the banner";
  EXPECT_FALSE(storedActive());
  EXPECT_EQ(storedStyle(), 1);
  EXPECT_EQ(current(), mMenu);
  EXPECT_EQ(sounds(), soundsBefore);
  // A move that stays on the row still acts.
  drag(kX, 100, kX, 300);
  EXPECT_EQ(calls("AppActivity.share(Velmora)"), 1);
}

TEST_F(MenuScreenTest, RateAndShareGoToTheHostAndLeaveTheMenuAsItIs) {
  setStored(false, 0);
  open();
  const int soundsBefore = sounds();
  tap(kX, kRateY);
  tap(kX, kShareY);
  // The last two calls in the order of the taps, whatever the opening called before them.
  EXPECT_EQ(std::vector<std::string>(hostCalls().end() - 2, hostCalls().end()),
            (std::vector<std::string>{"AppActivity.rate()", "AppActivity.share(Velmora)"}));
  EXPECT_EQ(sounds(), soundsBefore + 2);
  EXPECT_EQ(current(), mMenu);
  // Neither row opens a screen, so the menu must stay ready and keep its listeners; the user may
  // tap again at once.
  EXPECT_TRUE(mMenu->isEnable());
  EXPECT_NE(mMenu->getTouchListener(), nullptr);
  EXPECT_NE(mMenu->getKeyListener(), nullptr);
}

TEST_F(MenuScreenTest, ThePasswordRowOpensTheSetupOfTheCurrentStyle) {
  for (int style : {0, 1}) {
    SCOPED_TRACE(style);
    setStored(false, style);
    open();
    const int soundsBefore = sounds();
    tap(kX, kPasswordY);
    EXPECT_EQ(sounds(), soundsBefore + 1);
    EXPECT_EQ(mMenu->getTouchListener(), nullptr) << "the menu takes no more touches once it has opened a screen";
    step(kSettle);
    if (style == 0) {
      auto* pass = dynamic_cast<SetPassScreen*>(current());
      ASSERT_NE(pass, nullptr);
      EXPECT_EQ(pass->getMode(), 0);
    } else {
      auto* pin = dynamic_cast<SetPinScreen*>(current());
      ASSERT_NE(pin, nullptr);
      EXPECT_EQ(pin->getMode(), 0);
    }
    // Leaves the setup without entering a code, which must bring back the menu with the style
    // unchanged.
    backOut();
    EXPECT_EQ(current(), mMenu);
    EXPECT_TRUE(mMenu->isEnable());
    EXPECT_EQ(storedStyle(), style);
  }
}

TEST_F(MenuScreenTest, ThePatternRowOpensTheThemesOnceEvenWhenTappedAgainDuringTheSlide) {
  setStored(false, 0);
  open();
  const int soundsBefore = sounds();
  tap(kX, kPatternY);
  // Falls into the transition started by the tap before. The menu has given up its touch listener
  // by then, so there is no second sound and no second screen.
  tap(kX, kPatternY);
  EXPECT_EQ(sounds(), soundsBefore + 1);
  step(kSettle);
  ASSERT_NE(dynamic_cast<SelectPatternScreen*>(current()), nullptr);
  backOut();
  EXPECT_EQ(current(), mMenu) << "one themes screen, so one back returns to the menu";
  EXPECT_TRUE(mMenu->isEnable());
}

// ---- switching on and off

TEST_F(MenuScreenTest, SwitchingOffAndOnStoresTellsTheHostAndShowsTheState) {
  setStored(true, 0);
  // With a code for the current style, switching on must not bring up the warning that is checked
  // further down.
  storePattern();
  open();
  const int soundsBefore = sounds();

  tap(kX, kActiveY);
  EXPECT_EQ(hostCalls().back(), "AppActivity.setActive(0)");
  EXPECT_FALSE(mMenu->isActive());
  EXPECT_FALSE(named<eng::Sprite>(mMenu, "tick")->isVisible());
  EXPECT_EQ(picture(named<eng::Sprite>(mMenu, "iconActive")), "menu/menu_icon_lock.png");
  EXPECT_EQ(named<eng::Label>(mMenu, "lbActive")->getString(), "Active lock screen");
  // Dropping the store right after the tap shows that the switch is flushed at once; the next tap
  // then works on the reopened store.
  restartStore();
  EXPECT_FALSE(storedActive());

  tap(kX, kActiveY);
  EXPECT_EQ(hostCalls().back(), "AppActivity.setActive(1)");
  EXPECT_TRUE(mMenu->isActive());
  EXPECT_TRUE(named<eng::Sprite>(mMenu, "tick")->isVisible());
  EXPECT_EQ(picture(named<eng::Sprite>(mMenu, "iconActive")), "menu/menu_icon_unlock.png");
  EXPECT_EQ(named<eng::Label>(mMenu, "lbActive")->getString(), "Deactive lock screen");
  restartStore();
  EXPECT_TRUE(storedActive());

  EXPECT_EQ(sounds(), soundsBefore + 2);
  EXPECT_FALSE(named<eng::Label>(mMenu, "warning")->isVisible()) << "the pattern is stored";
  // Goes through the calls of both taps and checks that the state is passed to the host as a plain
  // 0 or 1.
  for (const std::string& call : hostCalls()) {
    if (call.rfind("AppActivity.setActive(", 0) == 0) {
      EXPECT_TRUE(call == "AppActivity.setActive(0)" || call == "AppActivity.setActive(1)") << call;
    }
  }
  EXPECT_TRUE(mMenu->isEnable());
  EXPECT_NE(mMenu->getTouchListener(), nullptr);
}

TEST_F(MenuScreenTest, TheWarningShowsWhenTheCurrentStyleHasNoCode) {
  struct Case {
    int style;
    bool pattern, pin, warning;
  };
  // Only the code of the chosen style counts. In the third case a passcode is stored, but style 0
  // needs a pattern, so the warning shows; the last case is its mirror.
  const Case cases[] = {
      {0, false, false, true}, {0, true, false, false}, {0, false, true, true},
      {1, false, false, true}, {1, false, true, false}, {1, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " pattern " << c.pattern << " pin " << c.pin);
    // The cases share one store, so a code left by the case before would hide a warning that is
    // expected here.
    LockCodeStore::clearPattern();
    LockCodeStore::clearPin();
    if (c.pattern) storePattern();
    if (c.pin) storePin();
    setStored(false, c.style);
    open();
    tap(kX, kActiveY);
    EXPECT_EQ(named<eng::Label>(mMenu, "warning")->isVisible(), c.warning);
    EXPECT_TRUE(storedActive()) << "the lock is switched on with or without a code";
  }
}

TEST_F(MenuScreenTest, TheWarningBlinksUntilTheNextTouchEnd) {
  setStored(false, 0);
  open();
  tap(kX, kActiveY);
  eng::Label* warning = named<eng::Label>(mMenu, "warning");
  ASSERT_TRUE(warning->isVisible());
  int lowest = 255, highest = 0;
  // Samples 2.4 seconds of the blinking. Samples may fall beside the exact extremes, so the limits
  // below ask for nearly invisible and nearly opaque, not for 0 and 255.
  for (int i = 0; i < 24; ++i) {
    step(0.1f);
    lowest = std::min<int>(lowest, warning->getOpacity());
    highest = std::max<int>(highest, warning->getOpacity());
  }
  EXPECT_LE(lowest, 20);
  EXPECT_GE(highest, 235);
  EXPECT_TRUE(warning->isVisible());
  drag(kX, kRateY, kX, 500);  // a touch that does nothing else still hides it
  EXPECT_FALSE(warning->isVisible());
  EXPECT_TRUE(storedActive());
}

// ---- the style row

TEST_F(MenuScreenTest, WithoutACodeTheStyleSwitchesAtOnce) {
  setStored(true, 0);
  open();
  const int soundsBefore = sounds();
  // With no pattern stored there is nothing to prove, so the style changes on the menu itself and
  // no screen opens.
  tap(kIphoneButtonX, kStyleY);
  EXPECT_EQ(current(), mMenu);
  EXPECT_EQ(shownStyle(), 1);
  restartStore();
  EXPECT_EQ(storedStyle(), 1);

  tap(kPatternButtonX, kStyleY);
  EXPECT_EQ(current(), mMenu);
  EXPECT_EQ(shownStyle(), 0);
  restartStore();
  EXPECT_EQ(storedStyle(), 0);
  EXPECT_EQ(sounds(), soundsBefore) << "the style row plays no click";
  EXPECT_TRUE(mMenu->isEnable());
}

TEST_F(MenuScreenTest, TapsOnTheStyleRowThatDoNothing) {
  setStored(true, 0);
  open();
  const int soundsBefore = sounds();
  tap(kPatternButtonX, kStyleY);  // the selected button
  // The side is noted when a touch begins on a button, even on the one already selected. The drags
  // below depend on that memory.
  EXPECT_EQ(mMenu->touchSide(), 0);
  tap(kBetweenButtonsX, kStyleY);                           // between the buttons
  drag(kPatternButtonX, kStyleY, kIphoneButtonX, kStyleY);  // started on the other button
  // Starting between the buttons keeps the side of the last start on a button: the left one.
  drag(350, kStyleY, 500, kStyleY);
  EXPECT_EQ(mMenu->touchSide(), 0);
  EXPECT_EQ(storedStyle(), 0);
  EXPECT_EQ(shownStyle(), 0);
  EXPECT_EQ(sounds(), soundsBefore);

  // After a start on the right button the same drag from the gap switches.
  drag(kIphoneButtonX, kStyleY, kBetweenButtonsX, kStyleY);
  EXPECT_EQ(mMenu->touchSide(), 1);
  EXPECT_EQ(storedStyle(), 0);
  // The same drag as before, from 350 to 500, now finds side 1 and ends on the right button, so
  // the style switches.
  drag(350, kStyleY, 500, kStyleY);
  EXPECT_EQ(storedStyle(), 1);
  EXPECT_EQ(shownStyle(), 1);
}

TEST_F(MenuScreenTest, WithAStoredPatternThePhoneStyleWaitsForItsProof) {
  setStored(true, 0);
  storePattern();
  open();
  tap(kIphoneButtonX, kStyleY);
  step(kSettle);
  auto* proof = dynamic_cast<SetPassScreen*>(current());
  ASSERT_NE(proof, nullptr);
  // Mode 1 asks for the existing pattern; mode 0 would set a new one and let the style change
  // without knowing the old code.
  EXPECT_EQ(proof->getMode(), 1);
  EXPECT_EQ(storedStyle(), 0);
  EXPECT_EQ(calls("AppActivity.hideBanner()"), 1);

  // Giving up the proof must leave style, buttons and pattern as they were.
  backOut();
  EXPECT_EQ(current(), mMenu);
  // The proof screen is off the list again, so the next back would leave the menu itself.
  EXPECT_EQ(application()->getListScreen().size(), 1u);
  EXPECT_EQ(storedStyle(), 0);
  EXPECT_EQ(shownStyle(), 0);
  EXPECT_TRUE(LockCodeStore::hasPattern());
  // Once for the opening and once for the layer built on return.
  EXPECT_EQ(calls("AppActivity.showAdBannerBottom()"), 2);
}

// The mirror of the case before: here the passcode has to be proved before the pattern style is
// stored.
TEST_F(MenuScreenTest, WithAStoredPasscodeThePatternStyleWaitsForItsProof) {
  setStored(true, 1);
  storePin();
  open();
  tap(kPatternButtonX, kStyleY);
  step(kSettle);
  auto* proof = dynamic_cast<SetPinScreen*>(current());
  ASSERT_NE(proof, nullptr);
  EXPECT_EQ(proof->getMode(), 1);
  EXPECT_EQ(storedStyle(), 1);

  backOut();
  EXPECT_EQ(current(), mMenu);
  EXPECT_EQ(storedStyle(), 1);
  EXPECT_EQ(shownStyle(), 1);
  EXPECT_TRUE(LockCodeStore::hasPin());
}

TEST_F(MenuScreenTest, ASecondTapDuringTheSlideOpensNoSecondProof) {
  setStored(true, 0);
  storePattern();
  open();
  tap(kIphoneButtonX, kStyleY);
  tap(kIphoneButtonX, kStyleY);
  key();  // nor does the back key end the program meanwhile
  step(kSettle);
  EXPECT_FALSE(ended());
  // The menu and one proof above it. A third entry would mean that the second tap got through, and
  // the user would have to go back twice.
  EXPECT_EQ(application()->getListScreen().size(), 2u);
  EXPECT_NE(dynamic_cast<SetPassScreen*>(current()), nullptr);
}

// ---- banner, back button, back key

TEST_F(MenuScreenTest, TheBannerShowsWithEachLayerAndGoesWithIt) {
  setStored(false, 0);
  open();
  EXPECT_EQ(calls("AppActivity.showAdBannerBottom()"), 1);
  tap(kX, kPasswordY);
  step(kSettle);
  EXPECT_EQ(calls("AppActivity.hideBanner()"), 1);
  backOut();
  // Each layer of the menu asks for the banner again, because leaving the previous one hid it;
  // shows and hides stay in pairs up to the end of the program.
  EXPECT_EQ(calls("AppActivity.showAdBannerBottom()"), 2);
  EXPECT_EQ(hostCalls().back(), "AppActivity.showAdBannerBottom()");
  key();
  frame();
  EXPECT_TRUE(ended());
  EXPECT_EQ(calls("AppActivity.hideBanner()"), 2);
  EXPECT_EQ(hostCalls().back(), "AppActivity.hideBanner()");
}

TEST_F(MenuScreenTest, TheBackButtonClicksAndEndsTheProgram) {
  setStored(false, 0);
  open();
  const int soundsBefore = sounds();
  tap(50, 1150);
  EXPECT_TRUE(ended());
  EXPECT_EQ(sounds(), soundsBefore + 1);
  // The banner is hidden as the last call to the host, also when the program ends from the menu.
  EXPECT_EQ(hostCalls().back(), "AppActivity.hideBanner()");
}

TEST_F(MenuScreenTest, TheBackKeyEndsTheProgramSilentlyAndOtherKeysDoNothing) {
  setStored(false, 0);
  open();
  const int soundsBefore = sounds();
  key(eng::KeyCode::KEY_ENTER);
  frame();
  EXPECT_FALSE(ended());
  key();
  EXPECT_TRUE(ended());
  // The back key plays no click, unlike the back button on the screen.
  EXPECT_EQ(sounds(), soundsBefore);
}

TEST_F(MenuScreenTest, BackWaitsUntilTheMenuIsReady) {
  setStored(false, 0);
  // Not open(), which has no transition: this one slides the menu in, and the slide is the time
  // being checked.
  application()->switchScreenWithAni(mMenu = MenuScreen::create());
  // Well inside the transition, which takes nearly the whole of kSettle.
  step(0.1f);
  EXPECT_FALSE(mMenu->isEnable());
  key();
  frame();
  EXPECT_FALSE(ended()) << "during the slide-in";

  step(kSettle);
  tap(kX, kPasswordY);
  step(kSettle);
  key();  // back out of the setup; the menu fades in again
  step(0.1f);
  const int soundsBefore = sounds();
  // Both ways back are tried during the fade-in, and neither may end the program or make a sound.
  tap(50, 1150);
  key();
  EXPECT_FALSE(ended()) << "during the fade-in";
  EXPECT_EQ(sounds(), soundsBefore);

  step(kSettle);
  EXPECT_TRUE(mMenu->isEnable());
  key();
  EXPECT_TRUE(ended());
}

TEST_F(MenuScreenTest, NothingActsWhileADialogIsOpen) {
  setStored(false, 0);
  open();
  BaseDialog* dialog = BaseDialog::create();
  application()->addDialog(dialog);
  frame();
  const int soundsBefore = sounds();
  // The back key goes neither to the menu, which would end the program, nor closes this plain
  // dialog.
  key();
  frame();
  tap(50, 1150);
  tap(kX, kActiveY);
  EXPECT_FALSE(ended());
  EXPECT_EQ(application()->mListDialog.size(), 1u) << "the dialog stays";
  EXPECT_FALSE(storedActive());
  EXPECT_EQ(sounds(), soundsBefore);

  // Once the dialog is gone the menu takes the back key again, which shows that it was only held
  // back.
  dialog->dismiss();
  frame();
  EXPECT_TRUE(mMenu->isEnable());
  key();
  EXPECT_TRUE(ended());
}

// ---- what survives the menu

TEST_F(MenuScreenTest, EverythingChangedIsFlushedBeforeTheMenuLeaves) {
  setStored(true, 0);
  open();
  tap(kX, kActiveY);             // off
  tap(kIphoneButtonX, kStyleY);  // phone style, no passcode needed
  tap(kX, kPasswordY);           // leaves for the passcode setup
  step(kSettle);
  // The passcode setup, not the pattern one: the row already follows the style changed by the tap
  // before.
  ASSERT_NE(dynamic_cast<SetPinScreen*>(current()), nullptr);
  // Throws away whatever wasn't flushed, so the checks below see what a killed program would have
  // left behind.
  restartStore();
  EXPECT_FALSE(storedActive());
  EXPECT_EQ(storedStyle(), 1);
  EXPECT_FALSE(store()->getBoolForKey("KeyFirstUsing", true));

  backOut();
  tap(kX, kActiveY);  // on again
  // Ends the program directly after the switch, leaving no later moment in which the change could
  // still be written.
  key();
  EXPECT_TRUE(ended());
  restartStore();
  EXPECT_TRUE(storedActive());
  EXPECT_EQ(storedStyle(), 1);
}

TEST_F(MenuScreenTest, StartUpInSettingsModeOpensTheMenu) {
  // Must come before startApp(), which opens the screen registered for the current mode.
  registerSettingsScreens();
  app::state = 0;
  application()->startApp();
  frame();
  EXPECT_NE(dynamic_cast<MenuScreen*>(current()), nullptr);
  EXPECT_EQ(calls("AppActivity.showAdBannerBottom()"), 1);
  // The registration is static and outlives this test, so it is taken back here.
  app::Application::registerFirstScreen(app::Application::FirstScreen::kMenu, nullptr);  // as other tests expect it
}

// A touch anywhere, however far off the screen, maps to a row or to none without overflow.
TEST(MenuRowTest, FarOffAndNonFiniteTouchesAreNoRow) {
  // Converting a float that doesn't fit into an int is undefined in C++, and infinities and NaN
  // never fit, so rowAt() has to sort these out before it converts.
  for (float y : {3e38f, -3e38f, 1e9f, -1e9f, std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(y);
    const int row = MenuScreen::rowAt(y);
    // Which of the two it is doesn't matter: -1 and numbers above the style row both belong to no
    // row that acts.
    EXPECT_TRUE(row == -1 || row > MenuScreen::kRowStyle) << row;
  }
  // Ordinary touches still work: (905 - 190) / 130 is 5.5 and gives row 5, and 100 gives -0.69,
  // which is cut to row 0.
  EXPECT_EQ(MenuScreen::rowAt(905), MenuScreen::kRowActive);
  EXPECT_EQ(MenuScreen::rowAt(100), MenuScreen::kRowShare);
}

// ---- a store held by another program

class HeldStoreMenuTest : public MenuScreenTest {
 protected:
  // The kind of hold decides what the menu can still do: under "IMMEDIATE" it reads the store but
  // can't save, under "EXCLUSIVE" it can't read it either.
  void hold(const char* how) { ASSERT_TRUE(mHold.hold(how)); }
  void release() { mHold.release(); }
  testsupport::StoreHold mHold;
};

TEST_F(HeldStoreMenuTest, AChangeThatCannotBeSavedShowsTheStoredStateAndTellsTheHostNothing) {
  setStored(true, 0);
  open();
  // Taken after setStored() and open(), which need to write to and read from the store.
  hold("IMMEDIATE");

  tap(kX, kActiveY);
  EXPECT_TRUE(mMenu->isActive());
  EXPECT_EQ(named<eng::Label>(mMenu, "lbActive")->getString(), "Deactive lock screen");
  // The host must hear of a change only after it is saved. Otherwise it would act on "off" while
  // the store still says "on".
  EXPECT_EQ(calls("AppActivity.setActive(0)"), 0);
  EXPECT_EQ(toastText(), "Could not save! Try again.") << "the user is not told";
  tap(kIphoneButtonX, kStyleY);
  EXPECT_EQ(shownStyle(), 0);
  EXPECT_EQ(toastText(), "Could not save! Try again.") << "the style's failure is told too";

  release();
  // The refused changes are really dropped: they don't reach the store once it is free again.
  EXPECT_TRUE(storedActive());
  EXPECT_EQ(storedStyle(), 0);
  // The same tap now succeeds, so the failed attempt left the row usable and the menu's state in
  // step with the store.
  tap(kX, kActiveY);
  EXPECT_FALSE(mMenu->isActive());
  EXPECT_EQ(calls("AppActivity.setActive(0)"), 1);
  restartStore();
  EXPECT_FALSE(storedActive());
}

TEST_F(HeldStoreMenuTest, AStoreThatCannotBeReadShowsNoStateAndRunsNoFirstUse) {
  // Held before the menu opens, so the menu can't tell a first use from a store it merely can't
  // read. Taking it for a first use would overwrite the user's settings.
  hold("EXCLUSIVE");
  open();
  EXPECT_EQ(calls("AppActivity.setActive(1)"), 0);
  // The rows that depend on the store are hidden, since showing a default would claim a state
  // nobody has read.
  EXPECT_FALSE(named<eng::Sprite>(mMenu, "iconActive")->isVisible());
  EXPECT_FALSE(named<eng::Label>(mMenu, "lbActive")->isVisible());
  EXPECT_FALSE(named<eng::Sprite>(mMenu, "stylePattern")->isVisible());
  // The hidden row must not react either: with the state unknown there is nothing to switch from.
  tap(kX, kActiveY);
  EXPECT_EQ(hostCalls().size(), 1u) << "only the banner";

  release();
  // No tap is needed: within this time the menu reads the store again by itself and, finding it
  // empty, runs the first use that was put off.
  step(1.2f);
  EXPECT_EQ(calls("AppActivity.setActive(1)"), 1);
  EXPECT_TRUE(mMenu->isActive());
  EXPECT_TRUE(named<eng::Label>(mMenu, "lbActive")->isVisible());
  EXPECT_EQ(shownStyle(), 0);
  restartStore();
  EXPECT_TRUE(storedActive());
}

}  // namespace
