#include "tests/support/BgServiceProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

BgServiceProcess::BgServiceProcess(const std::vector<std::string>& extra) {
  int out[2];
  if (pipe(out) != 0) return;
  mPid = fork();
  if (mPid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<std::string> args = {"python3", std::string(VELMORA_SOURCE_DIR) + "/tools/bg-service", "--port", "0",
                                     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("python3", argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[64];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, std::size_t(n));
  }
  close(out[0]);
  if (line.find('\n') != std::string::npos) mPort = std::atoi(line.c_str());
}

int BgServiceProcess::stop() {
  if (mPid <= 0) return -1;
  kill(mPid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(mPid, &status, WNOHANG) == mPid) {
      mPid = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(mPid, SIGKILL);
  waitpid(mPid, &status, 0);
  mPid = 0;
  return -1;
}

}  // namespace testsupport
