#pragma once
// Spawn: runs its actions side by side; lasts as long as the longest.
#include <vector>

#include "engine/scene/ActionInterval.h"
#include "engine/scene/FiniteTimeAction.h"

namespace eng {

class Node;

// Runs its actions at the same time.
class Spawn : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override;
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  ~Spawn() override;
  Spawn* clone() const override;
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<FiniteTimeAction*> mActions;
  std::vector<bool> mFinished;
};

}  // namespace eng
