#pragma once
// Sequence: runs its actions one after another.
#include <vector>

#include "engine/scene/ActionInterval.h"
#include "engine/scene/FiniteTimeAction.h"

namespace eng {

class Node;

// Runs its actions one after another; the time of each step is split across them exactly.
class Sequence : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override;
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  template <class... A>
  static Sequence* create(A*... actions) {
    return create(std::vector<FiniteTimeAction*>{actions...});
  }
  ~Sequence() override;
  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  float getQuietTime() const override;

 private:
  std::vector<FiniteTimeAction*> mActions;  // retained
  std::vector<float> mEnds;
  std::size_t mCurrent = 0;
  bool mCurrentStarted = false;
  float mNow = 0;  // seconds into the sequence at the last update
};

}  // namespace eng
