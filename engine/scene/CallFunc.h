#pragma once
// CallFunc: calls a function (in a sequence, when its turn comes).
#include <functional>

#include "engine/scene/ActionInstant.h"

namespace eng {

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> function);
  CallFunc* clone() const override;
  CallFunc* reverse() const override { return clone(); }

 protected:
  void execute() override {
    if (mFunction) mFunction();
  }

 private:
  std::function<void()> mFunction;
};

}  // namespace eng
