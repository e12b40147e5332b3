/*
 * Detaches the target node from its parent, with cleanup, when the instant action executes.
 */
#include "engine/scene/RemoveSelf.h"

#include "engine/scene/ActionTiming.h"
#include "engine/scene/Node.h"

namespace eng {

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }

void RemoveSelf::execute() {
  if (mTarget) mTarget->removeFromParentAndCleanup(true);
}

}  // namespace eng
