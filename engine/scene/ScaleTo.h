#pragma once
// ScaleTo and ScaleBy: scale a node to factors, or by factors of the scale it starts from.
#include "engine/scene/ActionInterval.h"

namespace eng {

class Node;

class ScaleTo : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static ScaleTo* create(float duration, float sx, float sy);
  static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
  ScaleTo* clone() const override;
  ScaleTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  float getQuietTime() const override;

 protected:
  float mStartX = 1, mStartY = 1, mEndX = 1, mEndY = 1, mDeltaX = 0, mDeltaY = 0;
};

class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float sx, float sy);
  static ScaleBy* create(float duration, float s) { return create(duration, s, s); }
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;
};

}  // namespace eng
