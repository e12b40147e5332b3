#pragma once
// Helpers for the application shell tests: a screen that writes every hook it receives to a
// shared log, small stand-ins for menus and scroll views, and a fixture that runs the
// application singleton as the scene.
#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/BaseDialog.h"
#include "app/BaseScreen.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"
#include "engine/ui/MenuControl.h"
#include "engine/ui/ScrollControl.h"
#include "tests/support/EngineFixture.h"

namespace shelltest {

using HookLog = std::vector<std::string>;

// Writes "<name>.<hook>" for each hook, then does what the base does. onUpdate is counted
// instead of logged (it arrives twenty times a second).
class RecordingScreen : public BaseScreen {
 public:
  static RecordingScreen* create(const std::string& name, HookLog* log);

  void onUpdate(float dt) override;
  void enableControl() override;
  void disableControl() override;
  void onCreate() override;
  BaseLayer* onCreateLayer() override;
  void onLayerCreated() override;
  void onDestroyLayer() override;
  void onDestroy() override;
  void onKeyReleased(eng::KeyCode keyCode, eng::Event* event) override;
  void onKeyPressed(eng::KeyCode keyCode, eng::Event* event) override;
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
  void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

  const std::string mName;
  int mUpdates = 0;
  float mLastDt = 0;
  // Every layer onCreateLayer built, newest last (kept alive for inspection).
  std::vector<eng::RefPtr<BaseLayer>> mBuiltLayers;
  // What the screen saw when its hooks ran.
  bool mHadActionsAtCreate = false;
  bool mLayerRunningAtLayerCreated = false;
  // Runs at the end of onKeyReleased (a screen leaving on the back key).
  std::function<void()> mOnKeyReleased;

 protected:
  RecordingScreen(const std::string& name, HookLog* log) : mName(name), mLog(log) {}
  ~RecordingScreen() override;

 private:
  void rec(const char* hook);
  HookLog* mLog;
};

// Stand-ins for the menu and the table view, counting how often they are switched.
class TestMenu : public eng::Node, public eng::MenuControl {
 public:
  static TestMenu* create();
  const char* kind() const override { return "TestMenu"; }
  void setEnabled(bool enabled) override {
    mEnabled = enabled;
    ++mCalls;
  }
  bool isEnabled() const override { return mEnabled; }
  bool mEnabled = true;
  int mCalls = 0;

 private:
  TestMenu() = default;
};

class TestTable : public eng::Node, public eng::ScrollControl {
 public:
  static TestTable* create();
  const char* kind() const override { return "TestTable"; }
  void setTouchEnabled(bool enabled) override {
    mTouch = enabled;
    ++mCalls;
  }
  bool isTouchEnabled() const override { return mTouch; }
  bool mTouch = true;
  int mCalls = 0;

 private:
  TestTable() = default;
};

// A dialog that counts the touches it is offered and carries one menu.
class TestDialog : public BaseDialog {
 public:
  static TestDialog* create();
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override {
    ++mBegan;
    return BaseDialog::onTouchBegan(touch, event);
  }
  TestMenu* mMenu = nullptr;
  int mBegan = 0;

 private:
  TestDialog() = default;
};

// A plain listener on a node, recording what it hears.
struct ListenerProbe {
  eng::RefPtr<eng::EventListenerTouchOneByOne> listener;
  std::vector<std::string> heard;
  void attach(eng::Node* node);
};

// The engine fixture with the application singleton as the running scene, the engine log
// captured, and the process-wide start-up state restored afterwards.
class ShellFixture : public testsupport::EngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  app::Application* application() const { return app::Application::getInstance(); }
  RecordingScreen* makeScreen(const std::string& name) { return RecordingScreen::create(name, &mHooks); }
  // The hooks logged since the last call, and a fresh start.
  HookLog takeHooks();
  bool engineLogged(const std::string& line) const;
  // Registers a first-screen factory that builds a recording screen and logs "factory:<name>".
  void registerRecordingFactory(app::Application::FirstScreen which, const std::string& name);
  // The direct children of the application in drawing order.
  std::vector<eng::Node*> drawnChildren() const;
  // Runs the application as the scene the way launch does: with no scene running before.
  void runApplication();

  bool mRunApplicationAtStart = true;  // launch tests let the delegate run it
  HookLog mHooks;
  std::vector<std::string> mEngineLog;
  std::vector<app::Application::FirstScreen> mRegistered;
  std::function<void(RecordingScreen*)> mOnFactory;  // sees each screen a factory makes
};

}  // namespace shelltest
