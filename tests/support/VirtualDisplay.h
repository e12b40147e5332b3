#pragma once
// VirtualDisplay: a private X server (Xvfb) for tests that open real windows. Xvfb picks a
// display number nobody uses and reports it once it accepts clients, so tests running side by
// side never meet on one display, and nothing waits on a guess. Stopped when it goes.
#include <string>
#include <vector>

#include "tests/support/PortedChild.h"

namespace testsupport {

class VirtualDisplay {
 public:
  // Starts Xvfb with one screen of the given size ("800x1000x24") and any further arguments
  // ({"-extension", "MIT-SHM"} leaves an extension out); started() tells whether it runs
  // (false when there is no Xvfb or it did not come up within 20 s).
  explicit VirtualDisplay(const std::string& screen = "800x1000x24", const std::vector<std::string>& extra = {});
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool started() const { return !mName.empty(); }
  // ":N", for DISPLAY.
  const std::string& name() const { return mName; }

 private:
  PortedChild mServer;
  std::string mName;
};

}  // namespace testsupport
