#include "util/Util.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"

float Util::coverScale(float w, float h, float boxW, float boxH) {
  // A node without a size has nothing to cover with: its scale is left alone rather than
  // made infinite.
  if (!(w > 0) || !(h > 0)) return 0;
  float kx = boxW / w, ky = boxH / h;
  return kx >= ky ? kx : ky;
}

namespace {
// The view's two factors, screen pixels per design point; (1, 1) without a view.
eng::Vec2 viewScale() {
  eng::DisplayView* view = eng::Director::getInstance()->getDisplayView();
  if (!view) return eng::Vec2(1, 1);
  const float sx = view->getScaleX(), sy = view->getScaleY();
  if (!(sx > 0) || !(sy > 0)) return eng::Vec2(1, 1);
  return eng::Vec2(sx, sy);
}
}  // namespace

void Util::reScaleBackgroung(eng::Node* node) {
  if (!node) return;
  const eng::Size& size = node->getContentSize();
  const eng::Vec2 view = viewScale();
  // Covered in screen pixels with one factor for both axes, then taken back into design points
  // axis by axis: the picture shows undistorted however the view stretches the design area.
  const float k = coverScale(size.width, size.height, kDesignWidth * view.x, kDesignHeight * view.y);
  if (k > 0) node->setScale(k / view.x, k / view.y);
}

void Util::reScaleItemLock(eng::Node* node) {
  if (!node) return;
  const eng::Size& size = node->getContentSize();
  float s = coverScale(size.width, size.height, kItemLockSize, kItemLockSize);
  if (s > 0) node->setScale(s);
}

void Util::reScaleSprite(eng::Node* node) {
  if (!node) return;
  const eng::Vec2 view = viewScale();
  // How much the view stretches a design point along each of the node's own axes once it is
  // turned (clockwise): unturned, the horizontal and the vertical factor.
  const double turn = double(node->getRotation()) * 3.14159265358979323846 / 180;
  const double c = std::cos(turn), s = std::sin(turn);
  const double alongX = std::hypot(view.x * c, view.y * s), alongY = std::hypot(view.x * s, view.y * c);
  if (alongX <= alongY) {
    node->setScaleY(float(node->getScaleY() * alongX / alongY));
  } else {
    node->setScaleX(float(node->getScaleX() * alongY / alongX));
  }
}

void Util::reScaleLevelLine(eng::Node* node) {
  if (!node) return;
  const eng::Vec2 view = viewScale();
  if (view.y > view.x) node->setScaleY(node->getScaleY() * view.x / view.y);
}

float Util::pictureScale() {
  const eng::Vec2 view = viewScale();
  return std::min(view.x, view.y);
}

eng::Vec2 Util::shownOffset(const eng::Vec2& offset) {
  const eng::Vec2 view = viewScale();
  const float k = std::min(view.x, view.y);
  return eng::Vec2(offset.x * k / view.x, offset.y * k / view.y);
}

float Util::shownWidth(const eng::Node* node) {
  if (!node) return 0;
  // Turned a quarter, the node's height lies along the row.
  const double turn = std::fmod(std::fabs(double(node->getRotation())), 180.0);
  const bool upright = turn > 45 && turn < 135;
  const eng::Size& size = node->getContentSize();
  return upright ? size.height * std::fabs(node->getScaleY()) : size.width * std::fabs(node->getScaleX());
}

void Util::reScaleLine(eng::Node* node, float directionX, float directionY) {
  if (!node) return;
  eng::DisplayView* view = eng::Director::getInstance()->getDisplayView();
  float sx = view ? view->getScaleX() : 1, sy = view ? view->getScaleY() : 1;
  if (!(sx > 0) || !(sy > 0)) sx = sy = 1;
  // The view stretches the turned segment after its own scale: its length on screen comes
  // out right by itself, while its thickness (the area over the length) would be
  // sx * sy * scaleY / |stretched direction|. Choose scaleY so that it is min(sx, sy) a point.
  double dx = directionX, dy = directionY;
  double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) {
    dx = 1;
    dy = 0;
    length = 1;
  }
  const double stretched = std::sqrt(sx * sx * dx * dx + sy * sy * dy * dy) / length;
  const double thin = sx < sy ? sx : sy;
  node->setScaleX(1);
  node->setScaleY(float(thin * stretched / (double(sx) * sy)));
}

void Util::fitWidth(eng::Node* node, float maxWidth) {
  if (!node || !(maxWidth > 0)) return;
  const float shown = node->getContentSize().width * std::fabs(node->getScaleX());
  if (!(shown > maxWidth)) return;
  const float k = maxWidth / shown;
  node->setScaleX(node->getScaleX() * k);
  node->setScaleY(node->getScaleY() * k);
}

eng::ClippingNode* Util::createCircleImage(eng::Sprite* sprite, float r) {
  if (!sprite) return nullptr;
  const float d = r + r;
  const eng::Size& size = sprite->getContentSize();
  float s = coverScale(size.width, size.height, d, d);
  if (s > 0) sprite->setScale(s);
  sprite->setPosition(r, r);

  auto* mask = eng::DrawNode::create();
  mask->drawSolidCircle(eng::Vec2(r, r), r, 360, kDiscSegments, 1, 1, eng::Color4F(0, 0, 0, 0));

  auto* clip = eng::ClippingNode::create(mask);
  clip->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  clip->setContentSize(eng::Size(d, d));
  clip->setInverted(false);
  clip->addChild(sprite, 0);
  return clip;
}

int Util::circleImageShortSide(float r) { return int(std::ceil(r * 2 * pictureScale())); }

int Util::itemLockShortSide() { return int(std::ceil(kItemLockSize * pictureScale())); }

eng::Size Util::backgroundCoverSize() {
  const eng::Vec2 view = viewScale();
  return eng::Size(std::ceil(kDesignWidth * view.x), std::ceil(kDesignHeight * view.y));
}

eng::ClippingNode* Util::createCircleImage(const std::string& path, float r) {
  // The disc never shows the picture larger than its diameter, so a camera photo is kept no
  // larger than that.
  eng::Sprite* sprite = eng::Sprite::createForShortSide(path, circleImageShortSide(r));
  return sprite ? createCircleImage(sprite, r) : nullptr;
}
