#pragma once
// FiniteTimeAction: an action with a known duration (what a sequence or a repeat can hold).
#include "engine/scene/Action.h"

namespace eng {

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return mDuration; }

 protected:
  float mDuration = 0;
};

}  // namespace eng
