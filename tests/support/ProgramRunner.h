#pragma once
// Runs the built velmora binary as a user would and collects what it printed.
#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
};

// Runs VELMORA_BINARY with args (no shell), with extra environment entries "NAME=value".
ProgramResult runVelmora(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                         int timeoutSeconds = 120);
// The same, sending signal to the program afterMs milliseconds after its start.
ProgramResult runVelmoraSignalled(const std::vector<std::string>& args, const std::vector<std::string>& env, int signal,
                                  int afterMs, int timeoutSeconds = 60);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
// Width and height of a PNG file, or {0, 0}.
std::pair<int, int> pngSize(const std::string& path);
bool haveCommand(const std::string& name);

}  // namespace testsupport
