#pragma once
// The tick the settings screens play when something is switched on or chosen: four 100-point
// frames of the tick sheet, 0.1 s each, played once.
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Sprite.h"  // the owning list releases its frames
#include "engine/scene/SpriteFrame.h"

class TickAnimation {
 public:
  static constexpr int kFrames = 4;
  static constexpr float kCell = 100;
  static constexpr float kFrameTime = 0.1f;

  TickAnimation() = delete;
  // The frames, in playing order; fewer when the sheet cannot be loaded.
  static eng::RefVector<eng::SpriteFrame> frames();
  // A sprite showing the first frame; null when the sheet cannot be loaded.
  static eng::Sprite* createSprite();
  // Plays the frames once on the sprite; nothing without frames.
  static void play(eng::Sprite* sprite, const eng::RefVector<eng::SpriteFrame>& frames);
};
