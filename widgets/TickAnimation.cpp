/*
 * Cuts the tick sheet into frames lying side by side, and runs them on a sprite the caller
 * supplies.
 */
#include "widgets/TickAnimation.h"

#include <vector>

#include "engine/base/RefVector.h"
#include "engine/scene/Actions.h"
#include "engine/scene/SpriteFrame.h"
#include "store/Res.h"
#include "store/ResIds.h"

eng::RefVector<eng::SpriteFrame> TickAnimation::frames() {
  eng::RefVector<eng::SpriteFrame> list;
  for (int j = 0; j < kFrames; ++j) {
    // Frame j starts at x = 100 * j; one that cannot be made is skipped and the rest keep their
    // order.
    if (auto* frame = eng::SpriteFrame::create(Res::getImg(ResIds::kImgBgFrameTick),
                                               eng::Rect(kCell * float(j), 0, kCell, kCell)))
      list.pushBack(frame);
  }
  return list;
}

eng::Sprite* TickAnimation::createSprite() {
  // The same rectangle as frame 0, so playing starts from the picture already shown.
  return eng::Sprite::create(Res::getImg(ResIds::kImgBgFrameTick), eng::Rect(0, 0, kCell, kCell));
}

void TickAnimation::play(eng::Sprite* sprite, const eng::RefVector<eng::SpriteFrame>& frames) {
  if (!sprite || frames.empty()) return;
  std::vector<eng::SpriteFrame*> list(frames.begin(), frames.end());
  // All four frames take 0.4 s.
  sprite->runAction(eng::Animate::create(eng::Animation::createWithSpriteFrames(list, kFrameTime, 1)));
}
