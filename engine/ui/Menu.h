#pragma once
// Menu: holds image items and takes the touches that begin on one of them (swallowing them).
// The selected picture shows while the finger is down on the item; the item's callback runs
// when the touch ends on it. A disabled menu or item looks the same and does not react.
// Menus and their items pass their opacity on to their children.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/MenuControl.h"
#include "engine/ui/MenuItemImage.h"

namespace eng {

class EventListenerTouchOneByOne;
class Sprite;
class Touch;
class Event;

class Menu : public Node, public MenuControl {
 public:
  static Menu* create();
  static Menu* createWithArray(const std::vector<MenuItemImage*>& items);
  template <class... I>
  static Menu* create(I*... items) {
    return createWithArray(std::vector<MenuItemImage*>{items...});
  }
  ~Menu() override;
  const char* kind() const override { return "Menu"; }

  void addChild(Node* child, int localZOrder, int tag) override;
  using Node::addChild;
  void setEnabled(bool enabled) override { mEnabled = enabled; }
  bool isEnabled() const override { return mEnabled; }
  void setOpacity(uint8_t opacity) override;

  void onEnter() override;
  void onExit() override;
  // The item being touched, if any.
  MenuItemImage* getSelectedItem() const { return mSelectedItem; }

 protected:
  Menu();
  bool onTouchBegan(Touch* touch, Event* event);
  void onTouchMoved(Touch* touch, Event* event);
  void onTouchEnded(Touch* touch, Event* event);
  void onTouchCancelled(Touch* touch, Event* event);
  MenuItemImage* itemForTouch(Touch* touch) const;

  bool mEnabled = true;
  MenuItemImage* mSelectedItem = nullptr;
  EventListenerTouchOneByOne* mListener = nullptr;

 private:
  // Whether the menu takes touches now: enabled, running, and shown with all its ancestors.
  bool isReactive() const;
  // Makes item (or none) the selected item; the selected item is retained while it is held.
  void selectItem(MenuItemImage* item);
  int mTouchId = -1;  // the touch the menu follows, -1 when none
};

}  // namespace eng
