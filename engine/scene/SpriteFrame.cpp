/*
 * Makes autoreleased frames that pair a texture with a rectangle of it. Each frame holds its own
 * reference to the texture until its destructor.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/image/TextureCache.h"

namespace eng {

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
  Texture2D* texture = TextureCache::getInstance()->addImage(file);
  if (!texture) return nullptr;
  SpriteFrame* frame = createWithTexture(texture, rect);
  // Replaces the path that createWithTexture took from the texture.
  frame->mFile = file;
  return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
  auto* f = new SpriteFrame();
  texture->retain();
  f->mTexture = texture;
  f->mRect = rect;
  f->mFile = texture->getPath();
  f->autorelease();
  return f;
}

SpriteFrame::~SpriteFrame() {
  if (mTexture) mTexture->release();
}

}  // namespace eng
