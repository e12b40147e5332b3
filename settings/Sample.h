#pragma once
// One source in the list of lock-item themes: its icon picture and its title.
#include <string>

#include "engine/base/Ref.h"

class Sample : public eng::Ref {
 public:
  static Sample* create(const std::string& icon, const std::string& title);

  std::string mIcon;
  std::string mTitle;

 private:
  Sample() = default;
};
