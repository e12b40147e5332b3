#pragma once
// Hide: makes its node invisible.
#include "engine/scene/ActionInstant.h"

namespace eng {

class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override { return create(); }
  ActionInstant* reverse() const override;

 protected:
  void execute() override;
};

}  // namespace eng
