/*
 * Builds the python3 command line of the sample service and starts the child member with it; port
 * 0 lets the system pick a free port.
 */
#include "tests/support/BgServiceProcess.h"

namespace testsupport {
namespace {

std::vector<std::string> serviceArgs(const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"python3", std::string(VELMORA_SOURCE_DIR) + "/tools/bg-service", "--port", "0",
                                   "--quiet"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

}  // namespace

BgServiceProcess::BgServiceProcess(const std::vector<std::string>& extra) : mChild(serviceArgs(extra)) {}

}  // namespace testsupport
