#pragma once
// One page inside a page view. The owner calls the hooks: a page's create calls
// onCreateLayout then disableControl; a page turn calls onFinishShow on the page left and
// onShowLayout on the page shown. A page never claims a touch, so the page view keeps scrolling.
#include "engine/scene/Event.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"

class Baselayout : public eng::Layout {
 public:
  const char* kind() const override { return "Baselayout"; }
  virtual void onCreateLayout() = 0;
  virtual void onShowLayout() { enableControl(); }
  virtual void onFinishShow() { disableControl(); }
  virtual void onDestroy() {}
  virtual void enableControl() = 0;
  virtual void disableControl() = 0;
  virtual void onUpdate(float dt) {}
  // As BaseScreen::getUpdateQuietTime, for the page shown.
  virtual double getUpdateQuietTime() const { return 0; }

  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override { return false; }
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override {}

 protected:
  Baselayout() = default;
};
