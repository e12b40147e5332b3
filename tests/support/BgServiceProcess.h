#pragma once
// The sample background-list service (tools/bg-service) as a child process on an ephemeral
// loopback port, read from its first line; stopped with SIGTERM when the object goes.
#include <string>
#include <vector>

#include "tests/support/PortedChild.h"

namespace testsupport {

class BgServiceProcess {
 public:
  // extra: more arguments, e.g. {"--fault", "stall"}.
  explicit BgServiceProcess(const std::vector<std::string>& extra);
  BgServiceProcess(const BgServiceProcess&) = delete;
  BgServiceProcess& operator=(const BgServiceProcess&) = delete;

  // Stops it with SIGTERM; the exit status, or -1 when it had to be killed (or never ran).
  int stop() { return mChild.stop(); }
  // 0 when it did not say its port.
  int port() const { return mChild.said() ? mChild.number() : 0; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port()); }

 private:
  PortedChild mChild;
};

}  // namespace testsupport
