/*
 * Hides the action's target when executed and reverses into Show; without a target it does
 * nothing.
 */
#include "engine/scene/Hide.h"

#include "engine/scene/ActionTiming.h"
#include "engine/scene/Node.h"
#include "engine/scene/Show.h"

namespace eng {

Hide* Hide::create() { return autoreleased(new Hide()); }

ActionInstant* Hide::reverse() const { return Show::create(); }

void Hide::execute() {
  if (mTarget) mTarget->setVisible(false);
}

}  // namespace eng
