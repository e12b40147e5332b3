#include "engine/ui/MenuItemImage.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

namespace eng {

// ---- MenuItemImage

MenuItemImage::MenuItemImage() {
  mAnchorPoint = Vec2(0.5f, 0.5f);
  // The item draws nothing itself: its opacity reaches the pictures through the renderer.
  mCascadeOpacity = true;
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     Callback callback) {
  Sprite* normal = Sprite::create(normalImage);
  if (!normal) return nullptr;
  std::string selectedFile = selectedImage;
  Sprite* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
  if (!selected) {
    selected = Sprite::create(normalImage);
    selectedFile = normalImage;
  }

  auto* item = new MenuItemImage();
  item->autorelease();
  item->mNormalFile = normalImage;
  item->mSelectedFile = selectedFile;
  item->mCallback = std::move(callback);
  item->mContentSize = normal->getContentSize();
  Vec2 centre(item->mContentSize.width / 2, item->mContentSize.height / 2);
  normal->setPosition(centre);
  selected->setPosition(centre);
  selected->setVisible(false);
  item->mNormal = normal;
  item->mSelectedImage = selected;
  item->addChild(normal);
  item->addChild(selected);
  return item;
}

void MenuItemImage::selected() {
  mSelected = true;
  mNormal->setVisible(false);
  mSelectedImage->setVisible(true);
}

void MenuItemImage::unselected() {
  mSelected = false;
  mNormal->setVisible(true);
  mSelectedImage->setVisible(false);
}

void MenuItemImage::activate() {
  if (!mEnabled || !mCallback) return;
  // The callback may drop the item or replace itself: both live until it returns.
  RefPtr<MenuItemImage> keep(this);
  Callback callback = mCallback;
  callback(this);
}

bool MenuItemImage::hitTest(const Vec2& worldPoint) const {
  // An item shrunk to nothing covers nothing (its transform has no inverse to map the point).
  AffineTransform toWorld = getNodeToWorldTransform();
  if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0) return false;
  Vec2 local = toWorld.inverse().apply(worldPoint);
  return Rect(0, 0, mContentSize.width, mContentSize.height).containsPoint(local);
}

void MenuItemImage::setOpacity(uint8_t opacity) {
  // Only the item's own value: the pictures keep theirs and the renderer multiplies this one
  // in (setting the pictures' opacity as well would apply a fade twice).
  mCascadeOpacity = true;
  Node::setOpacity(opacity);
}

}  // namespace eng
