#pragma once
// Sprite: a picture, or a sub-rectangle of one, drawn with its centre at its position.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/image/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

typedef struct _cairo_surface cairo_surface_t;

namespace eng {

class Sprite : public Node {
 public:
  bool deviceBounds(const Renderer& renderer, const AffineTransform& toWorld, Rect& out) const override {
    out = boxBounds(renderer, toWorld, 2);
    return true;
  }
  static Sprite* create();
  // Null when the picture cannot be loaded.
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  // A picture only ever drawn with its shorter side at most shortSide pixels (a photo in a
  // small disc): kept at that size, its content size still that of the whole picture.
  static Sprite* createForShortSide(const std::string& file, int shortSide);
  // A picture only ever drawn so as to cover a box of cover pixels (a background stretched
  // over the screen): kept no larger than that.
  static Sprite* createToCover(const std::string& file, const Size& cover);
  // The same placed at the box's centre, so that only the part of the picture over the box
  // ever shows (a full-screen background): only that part is kept.
  static Sprite* createCutToCover(const std::string& file, const Size& cover);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithTexture(Texture2D* texture);

  const char* kind() const override { return "Sprite"; }
  void fillInfo(NodeInfo& info) const override;

  void setSpriteFrame(SpriteFrame* frame);
  SpriteFrame* getSpriteFrame() const { return mFrame.get(); }
  Texture2D* getTexture() const { return mFrame ? mFrame->getTexture() : nullptr; }
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return mRect; }
  void setFlippedX(bool flipped) {
    if (flipped != mFlippedX) markDirty();
    mFlippedX = flipped;
  }
  void setFlippedY(bool flipped) {
    if (flipped != mFlippedY) markDirty();
    mFlippedY = flipped;
  }
  bool isFlippedX() const { return mFlippedX; }
  bool isFlippedY() const { return mFlippedY; }

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) override;
  void appendClipShape(cairo_t* cr, const AffineTransform& nodeToWorld) const override;
  // How many times this sprite scaled its picture into a drawn copy (not counting copies it
  // found already made by another sprite).
  unsigned long cacheBuilds() const { return mCacheBuilds; }

 protected:
  Sprite();
  ~Sprite() override;
  // Draws through a copy already scaled to the drawn size when the sprite is neither turned
  // nor tinted: a straight copy each frame instead of filtering the picture again.
  bool drawScaledCopy(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha);
  RefPtr<Texture2D::DrawnCopy> mCopy;
  unsigned long mCacheBuilds = 0;
  RefPtr<SpriteFrame> mFrame;
  Rect mRect;
  bool mFlippedX = false, mFlippedY = false;
};

}  // namespace eng
