/*
 * Wraps a function in an autoreleased action; a clone gets its own copy of the function.
 */
#include "engine/scene/CallFunc.h"

#include "engine/scene/ActionTiming.h"

namespace eng {

CallFunc* CallFunc::create(std::function<void()> function) {
  auto* c = new CallFunc();
  c->mFunction = std::move(function);
  return autoreleased(c);
}

CallFunc* CallFunc::clone() const { return create(mFunction); }

}  // namespace eng
