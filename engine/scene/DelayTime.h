#pragma once
// DelayTime: does nothing for its duration (a pause in a sequence).
#include "engine/scene/ActionInterval.h"

namespace eng {

class DelayTime : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override { mProgress = t; }
  float getQuietTime() const override { return mProgress < 0 ? 0 : (1 - mProgress) * mDuration; }

 private:
  float mProgress = -1;  // the t of the last update; -1 before the first
};

}  // namespace eng
