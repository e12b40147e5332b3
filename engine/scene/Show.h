#pragma once
// Show: makes its node visible.
#include "engine/scene/ActionInstant.h"

namespace eng {

class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override { return create(); }
  ActionInstant* reverse() const override;

 protected:
  void execute() override;
};

}  // namespace eng
