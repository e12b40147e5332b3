#include "tests/support/VirtualDisplay.h"

namespace testsupport {

// -displayfd 1: the display number on standard output, written once clients are accepted.
VirtualDisplay::VirtualDisplay(const std::string& screen)
    : mServer({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}, true) {
  if (mServer.said()) mName = ":" + std::to_string(mServer.number());
}

}  // namespace testsupport
