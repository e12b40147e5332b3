#include "tests/support/VirtualDisplay.h"

namespace testsupport {

// -displayfd 1: the display number on standard output, written once clients are accepted.
// -noreset: an X server resets when its last client leaves, and a client that connects during
// the reset is turned away; a driver's short-lived clients (xdotool, xwd) leave all the time while
// the program is starting.
namespace {
std::vector<std::string> serverCommand(const std::string& screen, const std::vector<std::string>& extra) {
  std::vector<std::string> command = {"Xvfb", "-displayfd", "1",         "-noreset", "-screen",
                                      "0",    screen,       "-nolisten", "tcp"};
  command.insert(command.end(), extra.begin(), extra.end());
  return command;
}
}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& screen, const std::vector<std::string>& extra)
    : mServer(serverCommand(screen, extra), true) {
  if (mServer.said()) mName = ":" + std::to_string(mServer.number());
}

}  // namespace testsupport
