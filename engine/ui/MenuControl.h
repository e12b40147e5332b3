#pragma once
// MenuControl: a control a screen's layer switches on and off in one call: menus (enabled /
// disabled).
namespace eng {

class MenuControl {
 public:
  virtual ~MenuControl() = default;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool isEnabled() const = 0;
};

}  // namespace eng
