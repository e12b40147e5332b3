/*
 * Supplies the moving parts behind the shell tests. Screens hold a raw pointer to the fixture's
 * hook log and append to it before passing a logged call on to the base class, so nested calls
 * appear in the order they arrived. Factories registered through the fixture build such screens
 * when the application asks for one. SetUp and TearDown bracket the global state in between: log
 * sink, factories, foreground hook, language and mode.
 */
#include "tests/app/ShellTestSupport.h"

#include <algorithm>

#include "app/AppState.h"
#include "app/LaunchDelegate.h"
#include "engine/base/Log.h"
#include "engine/platform/Device.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"

namespace shelltest {

// ---- RecordingScreen

RecordingScreen* RecordingScreen::create(const std::string& name, HookLog* log) {
  auto* screen = new RecordingScreen(name, log);
  screen->autorelease();
  return screen;
}

// Logging here means the log must outlive the screen; the fixture tears the scene down while its
// log still exists.
RecordingScreen::~RecordingScreen() { rec("destroyed"); }

void RecordingScreen::rec(const char* hook) { mLog->push_back(mName + "." + hook); }

void RecordingScreen::onUpdate(float dt) {
  ++mUpdates;
  mLastDt = dt;
  BaseScreen::onUpdate(dt);
}

void RecordingScreen::enableControl() {
  rec("enableControl");
  BaseScreen::enableControl();
}

void RecordingScreen::disableControl() {
  rec("disableControl");
  BaseScreen::disableControl();
}

void RecordingScreen::onCreate() {
  rec("onCreate");
  mHadActionsAtCreate = hasTransitionActions();
  BaseScreen::onCreate();
}

BaseLayer* RecordingScreen::onCreateLayer() {
  rec("onCreateLayer");
  BaseLayer* layer = BaseScreen::onCreateLayer();
  // Some content, so that opacity changes on the layer's children can be seen.
  layer->addChild(eng::Node::create());
  layer->addChild(eng::Node::create());
  mBuiltLayers.emplace_back(layer);
  return layer;
}

void RecordingScreen::onLayerCreated() {
  rec("onLayerCreated");
  mLayerRunningAtLayerCreated = mLayer && mLayer->isRunning();
  BaseScreen::onLayerCreated();
}

void RecordingScreen::onDestroyLayer() {
  rec("onDestroyLayer");
  BaseScreen::onDestroyLayer();
}

void RecordingScreen::onDestroy() {
  rec("onDestroy");
  BaseScreen::onDestroy();
}

void RecordingScreen::onKeyReleased(eng::KeyCode keyCode, eng::Event* event) {
  rec("onKeyReleased");
  BaseScreen::onKeyReleased(keyCode, event);
  if (mOnKeyReleased) {
    // The local copy keeps the callable alive while it runs, even if the screen and its member go
    // away; after the call no member may be touched.
    auto action = mOnKeyReleased;  // may destroy this screen
    action();
  }
}

void RecordingScreen::onKeyPressed(eng::KeyCode keyCode, eng::Event* event) {
  rec("onKeyPressed");
  BaseScreen::onKeyPressed(keyCode, event);
}

bool RecordingScreen::onTouchBegan(eng::Touch* touch, eng::Event* event) {
  rec("onTouchBegan");
  return BaseScreen::onTouchBegan(touch, event);
}

void RecordingScreen::onTouchMoved(eng::Touch* touch, eng::Event* event) {
  rec("onTouchMoved");
  BaseScreen::onTouchMoved(touch, event);
}

void RecordingScreen::onTouchEnded(eng::Touch* touch, eng::Event* event) {
  rec("onTouchEnded");
  BaseScreen::onTouchEnded(touch, event);
}

void RecordingScreen::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
  rec("onTouchCancelled");
  BaseScreen::onTouchCancelled(touch, event);
}

// ---- controls and dialog

TestMenu* TestMenu::create() {
  auto* menu = new TestMenu();
  menu->autorelease();
  return menu;
}

TestTable* TestTable::create() {
  auto* table = new TestTable();
  table->autorelease();
  return table;
}

TestDialog* TestDialog::create() {
  auto* dialog = new TestDialog();
  dialog->autorelease();
  dialog->mMenu = TestMenu::create();
  // The child list is what keeps the autoreleased menu alive; mMenu is a plain pointer to it.
  dialog->addChild(dialog->mMenu);
  return dialog;
}

void ListenerProbe::attach(eng::Node* node) {
  listener = eng::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  // The callbacks capture this, so the probe must stay in place while the listener is registered.
  // Returning true claims the touch, which is needed to hear the later moved, ended or cancelled
  // events.
  listener->onTouchBegan = [this](eng::Touch*, eng::Event*) {
    heard.push_back("began");
    return true;
  };
  listener->onTouchMoved = [this](eng::Touch*, eng::Event*) { heard.push_back("moved"); };
  listener->onTouchEnded = [this](eng::Touch*, eng::Event*) { heard.push_back("ended"); };
  listener->onTouchCancelled = [this](eng::Touch*, eng::Event*) { heard.push_back("cancelled"); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), node);
}

// ---- ShellFixture

void ShellFixture::SetUp() {
  EngineFixture::SetUp();
  // Installed before the application runs, so lines logged during its start are caught as well.
  eng::setLogSink([this](const std::string& line) { mEngineLog.push_back(line); });
  app::state = 0;
  if (mRunApplicationAtStart) runApplication();
}

void ShellFixture::runApplication() {
  // At launch nothing runs before the application; replacing a running scene would also drop
  // what the application scheduled when it was made (its periodic update).
  director()->runWithScene(nullptr);
  runScene(application());
}

void ShellFixture::TearDown() {
  EngineFixture::TearDown();  // tears the scene down: layers leave, screens lose them
  app::Application::resetInstanceForTests();
  // Factories registered here capture this fixture: leave none behind.
  for (app::Application::FirstScreen which : mRegistered) app::Application::registerFirstScreen(which, nullptr);
  LaunchDelegate::setForegroundHook(nullptr);
  eng::Device::clearLanguageOverride();
  app::state = 0;
  // Removed last, so lines logged during the teardown still reach mEngineLog, but before the
  // fixture that the sink captures is gone.
  eng::setLogSink(nullptr);
}

HookLog ShellFixture::takeHooks() {
  HookLog hooks;
  // Swapping contents leaves mHooks at its address, so the pointers held by screens stay valid.
  std::swap(hooks, mHooks);
  return hooks;
}

bool ShellFixture::engineLogged(const std::string& line) const {
  return std::find(mEngineLog.begin(), mEngineLog.end(), line) != mEngineLog.end();
}

void ShellFixture::registerRecordingFactory(app::Application::FirstScreen which, const std::string& name) {
  mRegistered.push_back(which);
  // The name is copied because the factory may run long after the caller's string is gone.
  // mOnFactory is looked up on each run, so a test can set it after registering, and it sees the
  // screen before the application receives it.
  app::Application::registerFirstScreen(which, [this, name]() -> BaseScreen* {
    mHooks.push_back("factory:" + name);
    RecordingScreen* screen = makeScreen(name);
    if (mOnFactory) mOnFactory(screen);
    return screen;
  });
}

std::vector<eng::Node*> ShellFixture::drawnChildren() const {
  // Sorting first brings pending order changes into the child list before it is copied.
  application()->sortChildren();
  return application()->getChildren();
}

}  // namespace shelltest
