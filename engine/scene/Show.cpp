/*
 * Makes the target visible when executed, doing nothing without a target; its reverse is a new
 * Hide.
 */
#include "engine/scene/Show.h"

#include "engine/scene/ActionTiming.h"
#include "engine/scene/Hide.h"
#include "engine/scene/Node.h"

namespace eng {

Show* Show::create() { return autoreleased(new Show()); }

ActionInstant* Show::reverse() const { return Hide::create(); }

void Show::execute() {
  if (mTarget) mTarget->setVisible(true);
}

}  // namespace eng
