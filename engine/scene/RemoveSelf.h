#pragma once
// RemoveSelf: takes its node out of the tree.
#include "engine/scene/ActionInstant.h"

namespace eng {

class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create();
  RemoveSelf* clone() const override { return create(); }
  RemoveSelf* reverse() const override { return create(); }

 protected:
  void execute() override;
};

}  // namespace eng
