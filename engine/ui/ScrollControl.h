#pragma once
// ScrollControl: a control a screen's layer switches on and off in one call: scroll views, table views included (touch
// enabled / disabled).

namespace eng {

class ScrollControl {
 public:
  virtual ~ScrollControl() = default;
  virtual void setTouchEnabled(bool enabled) = 0;
  virtual bool isTouchEnabled() const = 0;
};

}  // namespace eng
