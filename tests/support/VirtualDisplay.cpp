#include "tests/support/VirtualDisplay.h"

namespace testsupport {

// -displayfd 1: the display number on standard output, written once clients are accepted.
// -noreset: an X server resets when its last client leaves, and a client that connects during
// the reset is turned away; a driver's short-lived clients (xdotool, xwd) leave all the time while
// the program is starting.
VirtualDisplay::VirtualDisplay(const std::string& screen)
    : mServer({"Xvfb", "-displayfd", "1", "-noreset", "-screen", "0", screen, "-nolisten", "tcp"}, true) {
  if (mServer.said()) mName = ":" + std::to_string(mServer.number());
}

}  // namespace testsupport
