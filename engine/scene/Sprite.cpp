#include "engine/scene/Sprite.h"

#include <cairo.h>

#include <cmath>

#include "engine/image/TextureCache.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

Sprite::Sprite() { mAnchorPoint = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
  auto* s = new Sprite();
  s->autorelease();
  return s;
}

Sprite* Sprite::create(const std::string& file) {
  Texture2D* texture = TextureCache::getInstance()->addImage(file);
  if (!texture) return nullptr;
  const Size& size = texture->getContentSize();
  return create(file, Rect(0, 0, size.width, size.height));
}

Sprite* Sprite::createForShortSide(const std::string& file, int shortSide) {
  Texture2D* texture = TextureCache::getInstance()->addImageForShortSide(file, shortSide);
  if (!texture) return nullptr;
  Sprite* s = createWithTexture(texture);
  s->mFrame->setFile(file);
  return s;
}

Sprite* Sprite::createToCover(const std::string& file, const Size& cover) {
  Texture2D* texture = TextureCache::getInstance()->addImageToCover(file, cover);
  if (!texture) return nullptr;
  Sprite* s = createWithTexture(texture);
  s->mFrame->setFile(file);
  return s;
}

Sprite* Sprite::createCutToCover(const std::string& file, const Size& cover) {
  Texture2D* texture = TextureCache::getInstance()->addImageCutToCover(file, cover);
  if (!texture) return nullptr;
  Sprite* s = createWithTexture(texture);
  s->mFrame->setFile(file);
  return s;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  SpriteFrame* frame = SpriteFrame::create(file, rect);
  return frame ? createWithSpriteFrame(frame) : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return nullptr;
  Sprite* s = create();
  s->setSpriteFrame(frame);
  return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  if (!texture) return nullptr;
  const Size& size = texture->getContentSize();
  return createWithSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height)));
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (frame != mFrame.get()) markDirty();
  mFrame = frame;
  if (frame) setTextureRect(frame->getRect());
}

void Sprite::setTextureRect(const Rect& rect) {
  if (!rect.equals(mRect)) markDirty();
  mRect = rect;
  setContentSize(rect.size);
}

void Sprite::fillInfo(NodeInfo& info) const {
  if (!mFrame) return;
  info.file = mFrame->getFile();
  info.hasRect = true;
  info.rect = mRect;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) {
  Texture2D* texture = getTexture();
  const float w = mContentSize.width, h = mContentSize.height;
  // An empty box shows nothing; scaling the picture into it would put cairo in an error state.
  if (!texture || alpha <= 0 || mRect.size.width <= 0 || mRect.size.height <= 0 || !(w > 0) || !(h > 0)) return;
  if (mColor == Color3B::WHITE && drawScaledCopy(renderer, nodeToWorld, alpha)) return;
  cairo_t* cr = renderer.context();
  AffineTransform t = nodeToWorld;
  // Flips mirror the picture inside its own box.
  if (mFlippedX) t = t * AffineTransform{-1, 0, 0, 1, w, 0};
  if (mFlippedY) t = t * AffineTransform{1, 0, 0, -1, 0, h};
  cairo_save(cr);
  if (!renderer.setTransformFlipped(t, h)) {
    cairo_restore(cr);
    return;
  }
  // User space is now the sprite's box, y down, in picture pixels scaled to the content size.
  cairo_scale(cr, w / mRect.size.width, h / mRect.size.height);
  cairo_rectangle(cr, 0, 0, mRect.size.width, mRect.size.height);
  cairo_clip(cr);
  const float k = texture->getStoredScale();
  cairo_translate(cr, -mRect.origin.x, -mRect.origin.y);
  if (k != 1) cairo_scale(cr, 1 / k, 1 / k);
  const int cutX = texture->getCutX(), cutY = texture->getCutY();
  cairo_set_source_surface(cr, texture->getSurface(), cutX, cutY);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  // Pixels outside the rectangle must not bleed in at its edges.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  if (mColor == Color3B::WHITE) {
    cairo_paint_with_alpha(cr, alpha);
  } else {
    // A tint multiplies the picture's colours: draw it, then multiply by the colour where it is.
    cairo_push_group(cr);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgb(cr, mColor.r / 255.0, mColor.g / 255.0, mColor.b / 255.0);
    cairo_mask_surface(cr, texture->getSurface(), cutX, cutY);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

bool Sprite::drawScaledCopy(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) {
  // Device pixels per content point on each axis; the frame's y runs down on the device.
  const AffineTransform d = renderer.toDevice(nodeToWorld);
  const double kEps = 1e-6;
  if (std::fabs(d.b) > kEps || std::fabs(d.c) > kEps || !(d.a > 0) || !(d.d < 0)) return false;
  const float w = mContentSize.width, h = mContentSize.height;
  const double left = d.tx, top = d.ty + d.d * h;  // the box's top left on the device
  const int tw = int(std::lround(w * d.a)), th = int(std::lround(-d.d * h));
  // Small pictures gain nothing; huge boxes would cost more memory than they save time.
  if (tw * th < 48 * 48 || tw > 4096 || th > 4096) return false;
  Texture2D* texture = getTexture();
  // A picture kept at exactly the size it is drawn needs no copy: it is its own (a cut one
  // only where it shows).
  const bool whole = mRect.origin.x == 0 && mRect.origin.y == 0 && mRect.size == texture->getContentSize();
  if (whole && !mFlippedX && !mFlippedY && tw == texture->getWholePixelsWide() && th == texture->getWholePixelsHigh()) {
    mCopy.reset();
    renderer.paintPicture(texture->getSurface(), int(std::lround(left)) + texture->getCutX(),
                          int(std::lround(top)) + texture->getCutY(), alpha);
    return true;
  }
  if (!Texture2D::matches(mCopy.get(), texture, mRect, tw, th, mFlippedX, mFlippedY)) {
    bool built = false;
    mCopy = texture->drawnCopy(mRect, tw, th, mFlippedX, mFlippedY, built);
    if (built) ++mCacheBuilds;
  }
  renderer.paintPicture(mCopy->surface(), int(std::lround(left)), int(std::lround(top)), alpha);
  return true;
}

void Sprite::appendClipShape(cairo_t* cr, const AffineTransform& nodeToWorld) const {
  Vec2 p[4] = {nodeToWorld.apply({0, 0}), nodeToWorld.apply({mContentSize.width, 0}),
               nodeToWorld.apply({mContentSize.width, mContentSize.height}),
               nodeToWorld.apply({0, mContentSize.height})};
  cairo_move_to(cr, p[0].x, p[0].y);
  for (int i = 1; i < 4; ++i) cairo_line_to(cr, p[i].x, p[i].y);
  cairo_close_path(cr);
}

}  // namespace eng
