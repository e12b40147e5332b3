#include "engine/ui/Menu.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/ui/MenuItemImage.h"

namespace eng {

// ---- Menu

Menu::Menu() {
  mIgnoreAnchor = true;
  mAnchorPoint = Vec2(0, 0);
  mContentSize = Director::getInstance()->getWinSize();
  mCascadeOpacity = true;
}

Menu::~Menu() {
  if (mListener) {
    if (auto* dispatcher = Director::getInstance()->getEventDispatcher()) dispatcher->removeEventListener(mListener);
    mListener->release();
    mListener = nullptr;
  }
  if (mSelectedItem) mSelectedItem->release();
}

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItemImage*>& items) {
  auto* menu = new Menu();
  menu->autorelease();
  for (MenuItemImage* item : items)
    if (item) menu->addChild(item);
  return menu;
}

void Menu::addChild(Node* child, int localZOrder, int tag) {
  if (child && !dynamic_cast<MenuItemImage*>(child)) {
    // It could never be touched through the menu; better said at once than found out later.
    logWarning("Menu only holds menu items; a %s was not added", child->kind());
    return;
  }
  Node::addChild(child, localZOrder, tag);
}

void Menu::setOpacity(uint8_t opacity) {
  mCascadeOpacity = true;
  Node::setOpacity(opacity);
}

void Menu::onEnter() {
  Node::onEnter();
  if (mListener) return;
  mListener = EventListenerTouchOneByOne::create();
  mListener->retain();
  mListener->setSwallowTouches(true);
  mListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  mListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  mListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  mListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(mListener, this);
}

void Menu::onExit() {
  Node::onExit();
  if (mListener) {
    Director::getInstance()->getEventDispatcher()->removeEventListener(mListener);
    mListener->release();
    mListener = nullptr;
  }
  // The touch in progress is lost with the listener: the item must not stay pressed.
  selectItem(nullptr);
  mTouchId = -1;
}

bool Menu::isReactive() const {
  if (!mEnabled || !mRunning) return false;
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

void Menu::selectItem(MenuItemImage* item) {
  if (item == mSelectedItem) return;
  // Held while selected, so that an item taken out of the menu mid-touch does not dangle here.
  if (item) item->retain();
  MenuItemImage* old = mSelectedItem;
  mSelectedItem = item;
  if (old) {
    old->unselected();
    old->release();
  }
  if (item) item->selected();
}

MenuItemImage* Menu::itemForTouch(Touch* touch) const {
  // Topmost first: the reverse of the drawing order (z, then arrival).
  const_cast<Menu*>(this)->sortChildren();
  Vec2 location = touch->getLocation();
  for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
    auto* item = dynamic_cast<MenuItemImage*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    if (item->hitTest(location)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
  // One finger at a time; a second one passes on to whatever lies below.
  if (mTouchId != -1 || !isReactive()) return false;
  MenuItemImage* item = itemForTouch(touch);
  if (!item) return false;
  mTouchId = touch->getID();
  selectItem(item);
  return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
  if (touch->getID() != mTouchId) return;
  selectItem(isReactive() ? itemForTouch(touch) : nullptr);
}

void Menu::onTouchEnded(Touch* touch, Event*) {
  if (touch->getID() != mTouchId) return;
  // The callback may switch screens and take this menu away with its item.
  RefPtr<Menu> keepMenu(this);
  RefPtr<MenuItemImage> item(mSelectedItem);
  bool onItem = item && isReactive() && itemForTouch(touch) == item.get();
  mTouchId = -1;
  selectItem(nullptr);
  if (onItem) item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event*) {
  if (touch->getID() != mTouchId) return;
  mTouchId = -1;
  selectItem(nullptr);
}

}  // namespace eng
