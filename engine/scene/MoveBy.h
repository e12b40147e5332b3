#pragma once
// MoveBy and MoveTo: move a node by an offset, or to a position (the offset found when it
// starts).
#include "engine/base/Types.h"
#include "engine/scene/ActionInterval.h"

namespace eng {

class Node;

class MoveBy : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static MoveBy* create(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  float getQuietTime() const override;

 protected:
  Vec2 mDelta, mStart, mPrevious;
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  MoveTo* clone() const override;
  MoveTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  Vec2 mEnd;
};

}  // namespace eng
