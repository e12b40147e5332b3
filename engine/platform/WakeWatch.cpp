#include "engine/platform/WakeWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "engine/platform/SignalWatch.h"

namespace eng {
namespace {
// Arms the timer at a time that never comes; setting the clock cancels it.
bool arm(int timer) {
  itimerspec far{};
  far.it_value.tv_sec = std::time_t(1) << 40;
  return timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) == 0;
}
}  // namespace

WakeWatch::WakeWatch(std::function<void()> wake) : mWake(std::move(wake)) {
  mTimer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  mStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (mTimer < 0 || mStop < 0 || !arm(mTimer)) return;
  mThread = std::thread([this]() { run(); });
}

WakeWatch::~WakeWatch() {
  if (mThread.joinable()) {
    const std::uint64_t one = 1;
    (void)!write(mStop, &one, sizeof one);
    mThread.join();
  }
  if (mTimer >= 0) close(mTimer);
  if (mStop >= 0) close(mStop);
}

void WakeWatch::run() {
  int signalFd = SignalWatch::wakeFd();
  for (;;) {
    pollfd fds[3] = {{mTimer, POLLIN, 0}, {mStop, POLLIN, 0}, {signalFd, POLLIN, 0}};
    if (poll(fds, signalFd >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (signalFd >= 0 && fds[2].revents) {
      // Left unread (the signal stays noted, and the loop ends); watched no more.
      mWake();
      signalFd = -1;
      continue;
    }
    if (!fds[0].revents) continue;
    std::uint64_t expirations = 0;
    // A cancelled timer reads as ECANCELED: the clock was set.
    if (read(mTimer, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
      mWake();
    }
    if (!arm(mTimer)) return;
  }
}

}  // namespace eng
