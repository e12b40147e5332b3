#pragma once
// RotateBy: turns a node by an angle, clockwise degrees.
#include "engine/scene/ActionInterval.h"

namespace eng {

class Node;

class RotateBy : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static RotateBy* create(float duration, float degrees);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float mDelta = 0, mStart = 0;
};

}  // namespace eng
