#pragma once
// FadeTo, FadeIn and FadeOut: change a node's own opacity to a value, to opaque or to clear. A
// fade reads the node's opacity when it starts and sets it through the node's setter each step.
#include <cstdint>

#include "engine/scene/ActionInterval.h"

namespace eng {

class Node;

class FadeTo : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static FadeTo* create(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  FadeTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  uint8_t mTo = 255, mFrom = 255;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
};

}  // namespace eng
