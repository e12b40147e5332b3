#pragma once
// What every action's code shares: how elapsed time becomes progress, and handing a new action
// to the autorelease pool.
#include <algorithm>

namespace eng {

// Frame times add up in float; a step that lands within this of the end counts as the end.
inline constexpr float kActionTimeEpsilon = 1e-5f;

inline float actionProgress(float elapsed, float duration) {
  if (duration <= 0) return 1;
  float t = elapsed / duration;
  if (elapsed >= duration - kActionTimeEpsilon) t = 1;
  return std::clamp(t, 0.f, 1.f);
}

template <class T>
T* autoreleased(T* object) {
  object->autorelease();
  return object;
}

}  // namespace eng
