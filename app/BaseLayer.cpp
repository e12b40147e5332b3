/*
 * Places a layer at the origin and passes control switches and opacity on to its direct children.
 */
#include "app/BaseLayer.h"

#include "engine/ui/MenuControl.h"
#include "engine/ui/ScrollControl.h"

BaseLayer::BaseLayer() {
  // With anchor and position at (0, 0), moving the layer to x = -720 puts it one design width to
  // the left.
  mAnchorPoint = eng::Vec2(0, 0);
  mPosition = eng::Vec2(0, 0);
}

BaseLayer* BaseLayer::create() {
  auto* layer = new BaseLayer();
  layer->autorelease();
  return layer;
}

namespace {
void setControls(eng::Node* layer, bool enabled) {
  // Direct children only: a menu nested deeper belongs to whatever holds it.
  for (eng::Node* child : layer->getChildren()) {
    // Scroll views and menus have different switches, so the cast picks the matching one; other
    // nodes are skipped.
    if (auto* scroll = dynamic_cast<eng::ScrollControl*>(child)) {
      scroll->setTouchEnabled(enabled);
    } else if (auto* menu = dynamic_cast<eng::MenuControl*>(child)) {
      menu->setEnabled(enabled);
    }
  }
}
}  // namespace

void BaseLayer::enableControl() { setControls(this, true); }
void BaseLayer::disableControl() { setControls(this, false); }

void BaseLayer::setOpacity(uint8_t opacity) {
  for (eng::Node* child : getChildren()) child->setOpacity(opacity);
}
