/*
 * Notes the first termination signal in a flag and makes an eventfd readable, so a loop can either
 * check the flag or sleep on the descriptor.
 */
#include "engine/platform/SignalWatch.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <initializer_list>

namespace eng {
namespace {

volatile std::sig_atomic_t gSignal = 0;
int gWakeFd = -1;

void onSignal(int number) {
  // The first signal wins: a SIGINT after a SIGTERM leaves SIGTERM noted until reset().
  if (gSignal == 0) gSignal = number;
  if (gWakeFd >= 0) {
    const std::uint64_t one = 1;
    (void)!write(gWakeFd, &one, sizeof one);  // async-signal-safe
  }
}

}  // namespace

void SignalWatch::install() {
  if (gWakeFd < 0) gWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns at once
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

int SignalWatch::pending() { return gSignal; }

int SignalWatch::wakeFd() { return gWakeFd; }

void SignalWatch::reset() {
  gSignal = 0;
  std::uint64_t count = 0;
  // Reading zeroes the counter; being non-blocking, it returns at once when nothing was written.
  if (gWakeFd >= 0) (void)!read(gWakeFd, &count, sizeof count);
}

}  // namespace eng
