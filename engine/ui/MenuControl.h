#pragma once
// The two kinds of control that a screen's layer switches on and off in one call: menus
// (enabled / disabled) and scroll views, table views included (touch enabled / disabled).
namespace eng {

class MenuControl {
 public:
  virtual ~MenuControl() = default;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool isEnabled() const = 0;
};

}  // namespace eng
