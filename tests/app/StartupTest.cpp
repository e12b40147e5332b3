// Start-up: the mode from the host, the choice of the first screen and of the language, the
// launch sequence with the view's scale factors, and going to the background and back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/LaunchDelegate.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/Device.h"
#include "engine/scene/Actions.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/HeadlessView.h"
#include "engine/storage/UserDefault.h"
#include "store/Res.h"
#include "store/ResDefault.h"
#include "tests/app/ShellTestSupport.h"

namespace {

using shelltest::RecordingScreen;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class StartupTest : public shelltest::ShellFixture {
 protected:
  // Factories are registered once the base fixture is ready; none is called until a test starts
  // the application with startApp or a launch delegate.
  void SetUp() override {
    ShellFixture::SetUp();
    using First = app::Application::FirstScreen;
    registerRecordingFactory(First::kPatternLock, "HomeLockScreen");
    registerRecordingFactory(First::kPhoneLock, "HomeIphoneScreen");
    registerRecordingFactory(First::kMenu, "MenuScreen");
  }
  eng::UserDefault* store() const { return eng::UserDefault::getInstance(); }
};

// An empty optional means the key is never written, which is a different case from writing false
// or 0.
struct StartCase {
  const char* name;
  int mode;
  std::optional<bool> lockActive;
  std::optional<int> style;
  const char* screen;  // null: the engine ends with no screen
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class FirstScreenTest : public StartupTest, public ::testing::WithParamInterface<StartCase> {};

// Mode and settings go in first, because startApp chooses from what is stored when it runs. The
// log line depends on the mode alone: LockOff has mode 1, so it logs the home screen text and
// still ends with no screen.
TEST_P(FirstScreenTest, ModeAndSettingsChooseTheFirstScreen) {
  const StartCase& c = GetParam();
  if (c.lockActive) store()->setBoolForKey("LockActive", *c.lockActive);
  if (c.style) store()->setIntegerForKey("KeyStyleLock", *c.style);
  setStateNative(nullptr, nullptr, c.mode);

  application()->startApp();
  const bool lockMode = c.mode == 1;
  EXPECT_TRUE(engineLogged(lockMode ? "Da nhay vao home screen" : "Da nhay vao menu screen"));
  if (!c.screen) {
    EXPECT_THAT(takeHooks(), IsEmpty()) << "no screen is made";
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(application()->getCurrentScreen(), nullptr);
    return;
  }
  // ElementsAre below matches the full list in order, so an extra or repeated hook fails as well.
  const std::string name = c.screen;
  // Shown with a plain switch: built and taking input at once, no transition.
  EXPECT_THAT(takeHooks(),
              ElementsAre("factory:" + name, name + ".onCreate", name + ".onCreateLayer", name + ".onLayerCreated"));
  auto* screen = dynamic_cast<RecordingScreen*>(application()->getCurrentScreen());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->mName, name);
  EXPECT_FALSE(screen->hasTransitionActions());
  EXPECT_EQ(screen->getLayer()->getPosition(), eng::Vec2(0, 0));
  EXPECT_FALSE(director()->isEnded());
  EXPECT_EQ(director()->getRunningScene(), application());
}

// With mode 1 an unset LockActive counts as off and ends the engine. With the lock on, a missing
// style acts as 0 and gives HomeLockScreen, while 1, 2 and -1 each give HomeIphoneScreen. In modes
// 0 and 2 the lock settings make no difference.
INSTANTIATE_TEST_SUITE_P(Start, FirstScreenTest,
                         ::testing::Values(StartCase{"LockNeverSet", 1, std::nullopt, std::nullopt, nullptr},
                                           StartCase{"LockOff", 1, false, 1, nullptr},
                                           StartCase{"LockOnStyleMissing", 1, true, std::nullopt, "HomeLockScreen"},
                                           StartCase{"LockOnPattern", 1, true, 0, "HomeLockScreen"},
                                           StartCase{"LockOnPhoneStyle", 1, true, 1, "HomeIphoneScreen"},
                                           StartCase{"LockOnStyleTwo", 1, true, 2, "HomeIphoneScreen"},
                                           StartCase{"LockOnStyleNegative", 1, true, -1, "HomeIphoneScreen"},
                                           StartCase{"SettingsLockOff", 0, false, std::nullopt, "MenuScreen"},
                                           StartCase{"SettingsLockOn", 0, true, 1, "MenuScreen"},
                                           StartCase{"OtherModeIsSettings", 2, true, 0, "MenuScreen"}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

struct LanguageCase {
  const char* code;
  bool vietnamese;
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class LanguageTest : public StartupTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageTest, DeviceLanguagePicksTheTexts) {
  const LanguageCase& c = GetParam();
  // Start from the other language, so that startApp has to choose.
  Res::initRes(c.vietnamese ? 1 : 0);
  eng::Device::setLanguageOverride(c.code);
  application()->startApp();
  const char* const* table = c.vietnamese ? ResDefault::R_StringVn : ResDefault::R_StringEng;
  // Samples the front of the table and its last entry. The English size bounds both tables, so the
  // Vietnamese one needs at least as many entries.
  for (int i : {0, 1, 4, int(ResDefault::kStringEngSize) - 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Res::getString(i), table[i]);
  }
  EXPECT_EQ(Res::getImg(0), ResDefault::R_Img[0]) << "pictures do not depend on the language";
}

// Both vn and vi select Vietnamese; a code with no texts of its own, such as fr, falls back to
// English.
INSTANTIATE_TEST_SUITE_P(Codes, LanguageTest,
                         ::testing::Values(LanguageCase{"vn", true}, LanguageCase{"vi", true},
                                           LanguageCase{"en", false}, LanguageCase{"fr", false},
                                           LanguageCase{"", false}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                           return *info.param.code ? std::string(info.param.code) : std::string("empty");
                         });

// The mode is stored as given, 7 included, with one log line per call. The second half shows that
// startApp is what acts on it: changing 0 to 1 afterwards leaves the same menu object as the sole
// listed screen.
TEST_F(StartupTest, SetStateNativeStoresTheMode) {
  for (int mode : {1, 0, 7, 1}) {
    const std::size_t lines = mEngineLog.size();
    setStateNative(nullptr, nullptr, mode);
    EXPECT_EQ(app::state, mode);
    EXPECT_EQ(mEngineLog.size(), lines + 1) << "one diagnostic line";
  }
  // A later call does not change the screen already shown.
  setStateNative(nullptr, nullptr, 0);
  application()->startApp();
  BaseScreen* menu = application()->getCurrentScreen();
  setStateNative(nullptr, nullptr, 1);
  step(0.1f);
  EXPECT_EQ(application()->getCurrentScreen(), menu);
  EXPECT_EQ(application()->getListScreen().size(), 1u);
}

// ---- the launch delegate

class LaunchTest : public StartupTest {
 protected:
  // Set in the constructor because ShellFixture::SetUp reads the flag, so a change made after the
  // base SetUp would come too late.
  LaunchTest() { mRunApplicationAtStart = false; }
  void SetUp() override {
    StartupTest::SetUp();
    // As in a fresh process: no scene runs before the launch.
    director()->runWithScene(nullptr);
  }
};

struct ViewCase {
  float width, height;  // 0: no view before launch
  float scaleX, scaleY;
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class LaunchScaleTest : public LaunchTest, public ::testing::WithParamInterface<ViewCase> {};

// The view, statistics and frame interval start with values launch must replace, so an expectation
// cannot pass on leftovers. Scale is view size over the 720 by 1200 design: 540 / 720 = 0.75 and
// 960 / 1200 = 0.8, one factor per axis as EXACT_FIT allows.
TEST_P(LaunchScaleTest, LaunchSetsUpTheViewAndRecordsItsScaleAfterStartApp) {
  const ViewCase& c = GetParam();
  if (c.width > 0) {
    auto* view = eng::HeadlessView::create(c.width, c.height);
    view->setDesignResolutionSize(360, 600, eng::ResolutionPolicy::SHOW_ALL);  // launch must redo it
    director()->setDisplayView(view);
  } else {
    director()->setDisplayView(nullptr);
  }
  director()->setDisplayStats(true);
  director()->setAnimationInterval(1.0 / 30);
  // Stays empty if no factory runs, which tells a launch that never reached startApp from a scale
  // of 0.
  std::optional<eng::Size> scaleDuringStart;
  mOnFactory = [&](RecordingScreen*) { scaleDuringStart = application()->mScale; };
  setStateNative(nullptr, nullptr, 0);

  LaunchDelegate delegate;
  EXPECT_TRUE(delegate.applicationDidFinishLaunching());

  ASSERT_TRUE(scaleDuringStart.has_value()) << "startApp ran during launch";
  // The scale is still unset when the first screen is made, so a screen cannot use it in its
  // constructor.
  EXPECT_EQ(*scaleDuringStart, eng::Size(0, 0));
  EXPECT_FLOAT_EQ(application()->mScale.width, c.scaleX);
  EXPECT_FLOAT_EQ(application()->mScale.height, c.scaleY);
  eng::DisplayView* view = director()->getDisplayView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getDesignResolutionSize(), eng::Size(720, 1200));
  EXPECT_EQ(view->getResolutionPolicy(), eng::ResolutionPolicy::EXACT_FIT);
  EXPECT_FALSE(director()->isDisplayStats());
  EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
  EXPECT_EQ(director()->getRunningScene(), application());

  // The menu is up and gets its periodic update.
  auto* menu = dynamic_cast<RecordingScreen*>(application()->getCurrentScreen());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->mName, "MenuScreen");
  step(1.0f);
  EXPECT_NEAR(menu->mUpdates, 20, 1);
}

// 1080 / 720 = 1.5 and 1920 / 1200 = 1.6. With no view beforehand, launch has to supply one, and
// its scale comes out as 1 on both axes.
INSTANTIATE_TEST_SUITE_P(Views, LaunchScaleTest,
                         ::testing::Values(ViewCase{540, 960, 0.75f, 0.8f}, ViewCase{1080, 1920, 1.5f, 1.6f},
                                           ViewCase{720, 1200, 1, 1}, ViewCase{0, 0, 1, 1}),
                         [](const ::testing::TestParamInfo<ViewCase>& info) {
                           const ViewCase& v = info.param;
                           // The casts drop the decimals, since std::to_string on a float would
                           // add a dot that test names do not allow.
                           return v.width > 0 ? std::to_string(int(v.width)) + "x" + std::to_string(int(v.height))
                                              : std::string("NoView");
                         });

TEST_F(LaunchTest, LaunchInLockModeWithTheLockOffEndsTheEngine) {
  setStateNative(nullptr, nullptr, 1);
  LaunchDelegate delegate;
  delegate.applicationDidFinishLaunching();
  EXPECT_TRUE(director()->isEnded());
  EXPECT_THAT(takeHooks(), IsEmpty());
}

TEST_F(LaunchTest, RequestsTheContextAttributes) {
  // The attributes are static, so they are zeroed first; the values checked below must then come
  // from initGLContextAttrs.
  eng::GLContextAttrs zero;
  zero.redBits = zero.greenBits = zero.blueBits = zero.alphaBits = zero.depthBits = zero.stencilBits = 0;
  eng::DisplayView::setGLContextAttrs(zero);
  LaunchDelegate delegate;
  delegate.initGLContextAttrs();
  const eng::GLContextAttrs& attrs = eng::DisplayView::getGLContextAttrs();
  EXPECT_EQ(attrs.redBits, 8);
  EXPECT_EQ(attrs.greenBits, 8);
  EXPECT_EQ(attrs.blueBits, 8);
  EXPECT_EQ(attrs.alphaBits, 8);
  EXPECT_EQ(attrs.depthBits, 24);
  EXPECT_EQ(attrs.stencilBits, 8);
}

TEST_F(LaunchTest, BackgroundStopsTheLoopAndForegroundRestartsItAndTakesTheTime) {
  int hookCalls = 0;
  bool animatingAtHook = false;
  // The lambda refers to locals of this test, so the hook must not be called once they are gone.
  // The later reset to nullptr sees to that, and TearDown clears it after an early exit.
  LaunchDelegate::setForegroundHook([&]() {
    ++hookCalls;
    animatingAtHook = director()->isAnimating();
  });
  setStateNative(nullptr, nullptr, 1);
  store()->setBoolForKey("LockActive", true);
  LaunchDelegate delegate;
  delegate.applicationDidFinishLaunching();
  auto* lock = dynamic_cast<RecordingScreen*>(application()->getCurrentScreen());
  ASSERT_NE(lock, nullptr);
  eng::Node* moving = eng::Node::create();
  lock->getLayer()->addChild(moving);
  // 200 units in 2 seconds is about 20 after the first 0.2. The steps add up to 0.9 seconds, so
  // the move is still under way and a halt cannot be mistaken for its end.
  moving->runAction(eng::MoveBy::create(2.0f, eng::Vec2(200, 0)));
  step(0.2f);
  const float x = moving->getPositionX();
  const int updates = lock->mUpdates;
  EXPECT_GT(x, 0);

  delegate.applicationDidEnterBackground();
  EXPECT_FALSE(director()->isAnimating());
  step(0.5f);
  EXPECT_EQ(moving->getPositionX(), x) << "no actions in the background";
  EXPECT_EQ(lock->mUpdates, updates) << "no periodic update in the background";
  EXPECT_EQ(hookCalls, 0);

  delegate.applicationWillEnterForeground();
  EXPECT_TRUE(director()->isAnimating());
  EXPECT_EQ(hookCalls, 1);
  EXPECT_TRUE(animatingAtHook) << "the time is taken after the loop runs again";
  step(0.2f);
  EXPECT_GT(moving->getPositionX(), x);
  EXPECT_GT(lock->mUpdates, updates);

  // Without a lock screen to tell, coming back just resumes.
  LaunchDelegate::setForegroundHook(nullptr);
  // With a null hook, coming back must resume the loop without a call, so the count stays at 1.
  delegate.applicationDidEnterBackground();
  delegate.applicationWillEnterForeground();
  EXPECT_TRUE(director()->isAnimating());
  EXPECT_EQ(hookCalls, 1);
}

// A store that cannot be read never opens the lock: nothing is shown and nothing ends until
// the store answers, and then the stored state decides.
struct HeldStoreCase {
  const char* name;
  bool lockActive;
  const char* screen;  // null: the lock is off, the engine ends once the store is read
};
void PrintTo(const HeldStoreCase& c, std::ostream* os) { *os << c.name; }

// The busy timeout is static, so SetUp saves it and TearDown puts it back. A short one makes reads
// of the locked store give up quickly.
class HeldStoreTest : public StartupTest, public ::testing::WithParamInterface<HeldStoreCase> {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    mTimeout = eng::UserDefault::getBusyTimeout();
    eng::UserDefault::setBusyTimeout(50);
  }
  void TearDown() override {
    // Closing rolls back a transaction still open after a failed assertion, which frees the file
    // before the base teardown.
    if (mOther) sqlite3_close(mOther);
    eng::UserDefault::setBusyTimeout(mTimeout);
    StartupTest::TearDown();
  }
  std::string dbPath() const { return eng::FileUtils::getInstance()->getWritablePath() + "settings.db"; }
  int mTimeout = 0;
  sqlite3* mOther = nullptr;
};

TEST_P(HeldStoreTest, ABusyStoreKeepsTheLockUpUntilItCanBeRead) {
  const HeldStoreCase& c = GetParam();
  store()->setBoolForKey("LockActive", c.lockActive);
  store()->setIntegerForKey("KeyStyleLock", 0);
  ASSERT_TRUE(store()->flush());
  // The values are on disk by now; dropping the instance makes startApp open and read the file
  // rather than use values in memory.
  eng::UserDefault::destroyInstance();
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &mOther), SQLITE_OK);
  // A second connection takes the lock at once, not at its first write, so the store's own reads
  // are held off until COMMIT.
  ASSERT_EQ(sqlite3_exec(mOther, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  setStateNative(nullptr, nullptr, 1);
  application()->startApp();
  // Leaves room for repeated attempts while the file is locked; neither an end nor a factory call
  // may come out of them.
  step(2.5f);
  EXPECT_FALSE(director()->isEnded()) << "the lock opened on a store it could not read";
  EXPECT_EQ(application()->getCurrentScreen(), nullptr);
  EXPECT_THAT(takeHooks(), IsEmpty());

  ASSERT_EQ(sqlite3_exec(mOther, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  // startApp is not called again: the start already pending must finish by itself within this
  // step.
  step(1.2f);
  // LockOff ends the engine only now, so its result comes from the stored false and not from the
  // failed reads.
  if (!c.screen) {
    EXPECT_TRUE(director()->isEnded());
    return;
  }
  EXPECT_FALSE(director()->isEnded());
  auto* screen = dynamic_cast<RecordingScreen*>(application()->getCurrentScreen());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->mName, c.screen);
}

INSTANTIATE_TEST_SUITE_P(Stored, HeldStoreTest,
                         ::testing::Values(HeldStoreCase{"LockOn", true, "HomeLockScreen"},
                                           HeldStoreCase{"LockOff", false, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// A directory at the database path makes opening fail for good, unlike a lock that is released. As
// create_directory returns true only when it made the directory, the assertion also stops the test
// if something was already there. The wait must end nothing, show nothing and leave the path as it
// was.
TEST_F(StartupTest, AStoreThatCannotBeOpenedKeepsTheLockUp) {
  eng::UserDefault::destroyInstance();
  const std::string path = eng::FileUtils::getInstance()->getWritablePath() + "settings.db";
  ASSERT_TRUE(std::filesystem::create_directory(path));
  setStateNative(nullptr, nullptr, 1);
  application()->startApp();
  step(2.5f);
  EXPECT_FALSE(director()->isEnded());
  EXPECT_EQ(application()->getCurrentScreen(), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(path)) << "the unreadable store was moved";
}

}  // namespace
