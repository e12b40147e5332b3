#include "widgets/NodeLock.h"

#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "util/Util.h"

NodeLock* NodeLock::create(const std::string& path, int kind) {
  auto* node = new NodeLock();
  node->mPath = path;
  node->mKind = kind;
  if (!node->init()) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

float NodeLock::discRadius() {
  // From the frame's header: the lock asks before it starts decoding its pictures.
  const eng::Size frame = eng::TextureCache::getInstance()->pictureSize(Res::getImg(ResIds::kImgNodeFrame));
  return frame.width > 0 ? frame.width / 2 - 4 : 0;
}

bool NodeLock::init() {
  if (mKind == kKindPhoto) {
    // A photo: a disc under a frame; without the photo there is no node.
    auto* frame = eng::Sprite::create(Res::getImg(ResIds::kImgNodeFrame));
    float r = frame ? discRadius() : 0;
    eng::ClippingNode* disc = r > 0 ? Util::createCircleImage(mPath, r) : nullptr;
    if (!disc) return false;
    frame->setScale(0.7f);
    Util::reScaleSprite(frame);
    frame->setPosition(0, 0);
    addChild(frame, 3);
    disc->setPosition(0, 0);
    disc->setScale(0.7f);
    Util::reScaleSprite(disc);
    addChild(disc, 1);
    return true;
  }
  // Kept no larger than the item square needs, whether a theme picture or a camera photo.
  if (auto* picture = eng::Sprite::createForShortSide(mPath, Util::itemLockShortSide())) {
    picture->setPosition(0, 0);
    Util::reScaleItemLock(picture);
    Util::reScaleSprite(picture);
    addChild(picture, 0);
  }
  return true;
}
