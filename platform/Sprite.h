#pragma once
// Sprite: a picture, or a sub-rectangle of one, drawn with its centre at its position.
#include <string>

#include "platform/Node.h"
#include "platform/Texture2D.h"

namespace eng {

// A rectangle of a picture (in the picture's own pixels, origin at its top left).
class SpriteFrame : public Ref {
 public:
  static SpriteFrame* create(const std::string& file, const Rect& rect);  // null when unloadable
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
  ~SpriteFrame() override;
  Texture2D* getTexture() const { return mTexture; }
  const Rect& getRect() const { return mRect; }
  const std::string& getFile() const { return mFile; }

 private:
  Texture2D* mTexture = nullptr;
  Rect mRect;
  std::string mFile;
};

class Sprite : public Node {
 public:
  static Sprite* create();
  // Null when the picture cannot be loaded.
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithTexture(Texture2D* texture);

  const char* kind() const override { return "Sprite"; }
  void fillInfo(NodeInfo& info) const override;

  void setSpriteFrame(SpriteFrame* frame);
  SpriteFrame* getSpriteFrame() const { return mFrame.get(); }
  Texture2D* getTexture() const { return mFrame ? mFrame->getTexture() : nullptr; }
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return mRect; }
  void setFlippedX(bool flipped) { mFlippedX = flipped; }
  void setFlippedY(bool flipped) { mFlippedY = flipped; }
  bool isFlippedX() const { return mFlippedX; }
  bool isFlippedY() const { return mFlippedY; }

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) override;
  void appendClipShape(cairo_t* cr, const AffineTransform& nodeToWorld) const override;

 protected:
  Sprite();
  RefPtr<SpriteFrame> mFrame;
  Rect mRect;
  bool mFlippedX = false, mFlippedY = false;
};

}  // namespace eng
