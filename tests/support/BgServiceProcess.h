#pragma once
// The sample background-list service (tools/bg-service) as a child process on an ephemeral
// loopback port, read from its first line; stopped with SIGTERM when the object goes.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class BgServiceProcess {
 public:
  // extra: more arguments, e.g. {"--fault", "stall"}.
  explicit BgServiceProcess(const std::vector<std::string>& extra);
  ~BgServiceProcess() { stop(); }
  BgServiceProcess(const BgServiceProcess&) = delete;
  BgServiceProcess& operator=(const BgServiceProcess&) = delete;

  // Stops it with SIGTERM; the exit status, or -1 when it had to be killed (or never ran).
  int stop();
  // 0 when it did not say its port.
  int port() const { return mPort; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(mPort); }

 private:
  pid_t mPid = -1;
  int mPort = 0;
};

}  // namespace testsupport
