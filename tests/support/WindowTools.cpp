/*
 * Finds missing tools, reads whether window tests are mandatory, and builds the shell text that a
 * window driver script starts with.
 */
#include "tests/support/WindowTools.h"

#include <cstdlib>

#include "tests/support/ProgramRunner.h"

namespace testsupport {

std::string missingCommand(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (!haveCommand(name)) return name;
  return "";
}

std::string windowDriverStart(const std::string& display, const std::string& log) {
  // Both loops look every 0.1 s, so 300 rounds make 30 s, and seen with S = 5 makes 50. The log
  // path stands in single quotes and must not contain one.
  return "export DISPLAY=" + display +
         ";"
         " seen() { for i in $(seq $((${3:-30} * 10))); do [ \"$(grep -c -- \"$1\" '" +
         log +
         "')\" -ge \"$2\" ] && return 0; sleep 0.1; done; return 1; };"
         " for i in $(seq 300); do w=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -1);"
         " [ -n \"$w\" ] && break; sleep 0.1; done; [ -n \"$w\" ] || exit 4;";
}

bool windowTestsRequired() {
  const char* required = std::getenv("VELMORA_REQUIRE_WINDOW");
  return required && std::string(required) == "1";
}

}  // namespace testsupport
