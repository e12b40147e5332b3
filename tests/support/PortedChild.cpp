/*
 * Starts a program with its standard output on a pipe, waits in the constructor until a whole
 * first line has come, and keeps the number at the start of that line. The pipe is closed right
 * after, so later output of the child is not read here. stop() ends and reaps the child, then
 * clears mPid so that a second call returns -1 at once.
 */
#include "tests/support/PortedChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

PortedChild::PortedChild(const std::vector<std::string>& args, bool quietErrors) {
  if (args.empty()) return;
  int out[2];
  if (pipe(out) != 0) return;
  mPid = fork();
  if (mPid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (quietErrors) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
    }
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent gives up its write end; while it stayed open, read() could not report end of file
  // for a child that died silently.
  close(out[1]);
  if (mPid < 0) {
    close(out[0]);
    return;
  }
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    // Waking every 200 ms lets the loop check the deadline even when the child prints nothing.
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[64];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, std::size_t(n));
  }
  close(out[0]);
  mSaid = line.find('\n') != std::string::npos;
  if (mSaid) mNumber = std::atoi(line.c_str());
}

int PortedChild::stop() {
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
