#pragma once
// Termination signals (SIGTERM, SIGINT, SIGHUP) handled by the program itself rather than by
// SDL, which would turn them into a quit event or swallow them: the handler only notes the
// signal, and the main loop ends with 128 + its number, so nobody reads it as an unlock.
namespace eng {

class SignalWatch {
 public:
  // Installs the handlers and tells SDL to install none; call before SDL is started.
  static void install();
  // The signal received, or 0.
  static int pending();
  // Readable once a signal was received (-1 before install): a sleeping loop's wake-up.
  static int wakeFd();
  // Forgets a received signal (tests).
  static void reset();
};

}  // namespace eng
