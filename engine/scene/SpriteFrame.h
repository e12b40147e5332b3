#pragma once
// SpriteFrame: a picture, or a rectangle of one, that a sprite shows.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Texture2D;

// A rectangle of a picture (in the picture's own pixels, origin at its top left).
class SpriteFrame : public Ref {
 public:
  static SpriteFrame* create(const std::string& file, const Rect& rect);  // null when unloadable
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
  ~SpriteFrame() override;
  Texture2D* getTexture() const { return mTexture; }
  const Rect& getRect() const { return mRect; }
  const std::string& getFile() const { return mFile; }
  void setFile(const std::string& file) { mFile = file; }

 private:
  Texture2D* mTexture = nullptr;
  Rect mRect;
  std::string mFile;
};

}  // namespace eng
