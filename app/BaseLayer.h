#pragma once
// The full-screen layer of a screen. It switches its direct controls (menus, scroll views)
// on and off in one call, and its opacity setter passes the value to its direct children.
#include "engine/scene/Layer.h"

class BaseLayer : public eng::Layer {
 public:
  static BaseLayer* create();
  const char* kind() const override { return "BaseLayer"; }

  virtual void enableControl();
  virtual void disableControl();
  // Sets the opacity of every direct child; the layer's own value stays as it is.
  void setOpacity(uint8_t opacity) override;

 protected:
  BaseLayer();
};
