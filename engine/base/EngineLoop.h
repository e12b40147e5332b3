#pragma once
// EngineLoop: what the main loop offers the services that sit beside the scene graph and do
// not know it (the HTTP client): the scheduler whose queue runs on the main thread, and end
// hooks that run when the engine ends or is reset. The director fills it in; nobody else
// needs to know who runs the loop.
#include <functional>

namespace eng {

class Scheduler;

class EngineLoop {
 public:
  // The main thread's scheduler, or null while no loop exists.
  static Scheduler* scheduler();
  static void setScheduler(Scheduler* scheduler);

  // A service that must end with the engine (cancelling work still in flight) registers here,
  // under its own address; removing it again is safe from the hook itself.
  static void addEndHook(const void* owner, std::function<void()> hook);
  static void removeEndHook(const void* owner);
  // Runs every end hook once, the latest first, and forgets them.
  static void runEndHooks();
};

}  // namespace eng
