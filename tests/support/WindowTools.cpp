#include "tests/support/WindowTools.h"

#include <cstdlib>

#include "tests/support/ProgramRunner.h"

namespace testsupport {

std::string missingCommand(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (!haveCommand(name)) return name;
  return "";
}

bool windowTestsRequired() {
  const char* required = std::getenv("VELMORA_REQUIRE_WINDOW");
  return required && std::string(required) == "1";
}

}  // namespace testsupport
