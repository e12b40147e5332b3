#include "engine/base/EngineLoop.h"

#include <utility>
#include <vector>

namespace eng {
namespace {

Scheduler* gScheduler = nullptr;

struct EndHook {
  const void* owner;
  std::function<void()> hook;
};

std::vector<EndHook>& endHooks() {
  static std::vector<EndHook> hooks;
  return hooks;
}

}  // namespace

Scheduler* EngineLoop::scheduler() { return gScheduler; }
void EngineLoop::setScheduler(Scheduler* scheduler) { gScheduler = scheduler; }

void EngineLoop::addEndHook(const void* owner, std::function<void()> hook) {
  removeEndHook(owner);
  endHooks().push_back({owner, std::move(hook)});
}

void EngineLoop::removeEndHook(const void* owner) {
  auto& hooks = endHooks();
  std::erase_if(hooks, [owner](const EndHook& h) { return h.owner == owner; });
}

void EngineLoop::runEndHooks() {
  // Taken out first: a hook that ends its service removes (or adds) hooks as it goes.
  std::vector<EndHook> hooks = std::exchange(endHooks(), {});
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) it->hook();
}

}  // namespace eng
