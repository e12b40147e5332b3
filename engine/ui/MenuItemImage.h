#pragma once
// MenuItemImage: a menu's button, a picture for each of its states, that calls back when tapped.
#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace eng {

class Sprite;

class MenuItemImage : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;
  // Null when the normal picture cannot be loaded (a missing selected picture falls back to
  // the normal one).
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               Callback callback = nullptr);
  const char* kind() const override { return "MenuItemImage"; }
  void fillInfo(NodeInfo& info) const override { info.file = mSelected ? mSelectedFile : mNormalFile; }

  void setCallback(Callback callback) { mCallback = std::move(callback); }
  void setEnabled(bool enabled) { mEnabled = enabled; }
  bool isEnabled() const { return mEnabled; }
  bool isSelected() const { return mSelected; }
  // The finger came down on the item / left it / came back.
  virtual void selected();
  virtual void unselected();
  // The touch ended on the item: runs the callback.
  virtual void activate();
  // Whether a point (world) lies in the item's box.
  bool hitTest(const Vec2& worldPoint) const;
  Sprite* getNormalImage() const { return mNormal; }
  Sprite* getSelectedImage() const { return mSelectedImage; }
  void setOpacity(uint8_t opacity) override;

 protected:
  MenuItemImage();
  Sprite* mNormal = nullptr;         // child
  Sprite* mSelectedImage = nullptr;  // child
  std::string mNormalFile, mSelectedFile;
  Callback mCallback;
  bool mEnabled = true;
  bool mSelected = false;
};

}  // namespace eng
