#pragma once
// Screens driven through the application as a user would: the application singleton runs as
// the scene, the device language and the wall clock are fixed, and every host call is recorded.
#include <ctime>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/scene/Label.h"
#include "tests/support/EngineFixture.h"

class Toast;

namespace testsupport {

class AppFixture : public EngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets the device language and the resource tables' language (as start-up does).
  void setLanguage(const std::string& code);
  // Fixes the wall clock at a local date and time.
  static void setNow(int year, int month, int day, int hour = 10, int minute = 30);
  app::Application* application() const { return app::Application::getInstance(); }
  // "Class.method(args)" of every host call so far.
  const std::vector<std::string>& hostCalls() const { return mHostCalls; }
  // The toast on screen, else the first one waiting; null when there is none.
  Toast* toast() const;
  // Its text and how long it stays ("" and 0 when there is none).
  std::string toastText() const;
  float toastSeconds() const;
  bool ended() const { return director()->isEnded() || director()->isEndRequested(); }
  // A drag through points, one move event per point and a frame between events.
  void drawThrough(const std::vector<eng::Vec2>& points, bool lift = true);
  // A node of a screen's layer by its name (null when the screen has no layer or no such node).
  template <class Node = eng::Node, class ScreenPtr>
  static Node* named(const ScreenPtr& screen, const std::string& name) {
    BaseLayer* layer = screen ? (*screen).getLayer() : nullptr;
    return layer ? dynamic_cast<Node*>(layer->getChildByName(name)) : nullptr;
  }
  template <class ScreenPtr>
  static eng::Label* label(const ScreenPtr& screen, const std::string& name) {
    return named<eng::Label>(screen, name);
  }

 private:
  std::vector<std::string> mHostCalls;
};

}  // namespace testsupport
