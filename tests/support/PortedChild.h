#pragma once
// PortedChild: a child process that says on the first line of its standard output where it can
// be reached (a port, a display number) once it is ready; read with a time limit, stopped with
// SIGTERM (SIGKILL after 5 s) when the object goes.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class PortedChild {
 public:
  // argv[0] is looked up in PATH. quietErrors: its standard error goes to /dev/null.
  explicit PortedChild(const std::vector<std::string>& argv, bool quietErrors = false);
  ~PortedChild() { stop(); }
  PortedChild(const PortedChild&) = delete;
  PortedChild& operator=(const PortedChild&) = delete;

  // Whether it said a first line within 20 s, and the number on it.
  bool said() const { return mSaid; }
  int number() const { return mNumber; }
  // Stops it; the exit status, or -1 when it had to be killed (or never ran).
  int stop();

 private:
  pid_t mPid = -1;
  int mNumber = 0;
  bool mSaid = false;
};

}  // namespace testsupport
