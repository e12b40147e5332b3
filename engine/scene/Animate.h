#pragma once
// Animate: shows an animation's frames on a sprite in turn.
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Animation.h"

namespace eng {

class Node;
class SpriteFrame;

// Plays an animation on a sprite target.
class Animate : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static Animate* create(Animation* animation);
  ~Animate() override;
  Animate* clone() const override;
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  float getQuietTime() const override;
  Animation* getAnimation() const { return mAnimation; }

 private:
  Animation* mAnimation = nullptr;
  SpriteFrame* mOriginalFrame = nullptr;
  int mLastIndex = -1;
  float mProgress = 0;  // the t of the last update
};

}  // namespace eng
