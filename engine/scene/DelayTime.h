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
};

}  // namespace eng
