#pragma once
// Animation: a list of sprite frames and the time each is shown.
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class SpriteFrame;

// Frames of a sprite animation, shown one after another.
class Animation : public Ref {
 public:
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                           unsigned loops = 1);
  ~Animation() override;
  const std::vector<SpriteFrame*>& getFrames() const { return mFrames; }
  float getDelayPerUnit() const { return mDelayPerUnit; }
  unsigned getLoops() const { return mLoops; }
  float getDuration() const { return mDelayPerUnit * mFrames.size() * mLoops; }
  void setRestoreOriginalFrame(bool restore) { mRestoreOriginalFrame = restore; }
  bool getRestoreOriginalFrame() const { return mRestoreOriginalFrame; }

 private:
  std::vector<SpriteFrame*> mFrames;
  float mDelayPerUnit = 0;
  unsigned mLoops = 1;
  bool mRestoreOriginalFrame = false;
};

}  // namespace eng
