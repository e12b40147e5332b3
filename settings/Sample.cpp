/*
 * Hands out the pair already autoreleased, so a holder must retain it.
 */
#include "settings/Sample.h"

Sample* Sample::create(const std::string& icon, const std::string& title) {
  auto* sample = new Sample();
  sample->mIcon = icon;
  sample->mTitle = title;
  sample->autorelease();
  return sample;
}
