#include "engine/platform/SignalWatch.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace eng {
namespace {

volatile std::sig_atomic_t gSignal = 0;

void onSignal(int number) {
  if (gSignal == 0) gSignal = number;
}

}  // namespace

void SignalWatch::install() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns at once
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

int SignalWatch::pending() { return gSignal; }

void SignalWatch::reset() { gSignal = 0; }

}  // namespace eng
