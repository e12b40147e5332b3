#pragma once
// WakeWatch: wakes the sleeping main loop when the system's wall clock is set (by hand, by
// the network time service, on resume), so that a still screen that sleeps until its clock's
// next minute shows the new time at once, and when a termination signal arrives (the signal
// may be taken by any thread), so that the loop ends at once.
#include <functional>
#include <thread>

namespace eng {

class WakeWatch {
 public:
  // Calls wake (from the watch's own thread) each time the clock is set or a signal comes.
  // Without the kernel's support nothing is watched and nothing is called.
  explicit WakeWatch(std::function<void()> wake);
  ~WakeWatch();
  WakeWatch(const WakeWatch&) = delete;
  WakeWatch& operator=(const WakeWatch&) = delete;
  bool isWatching() const { return mThread.joinable(); }

 private:
  void run();
  std::function<void()> mWake;
  int mTimer = -1;  // a timer far in the future, cancelled by the kernel when the clock is set
  int mStop = -1;   // written to end the watch
  std::thread mThread;
};

}  // namespace eng
