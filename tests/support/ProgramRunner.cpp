/*
 * Forks and executes the binary with standard output and standard error on separate pipes, and
 * drains both in one poll loop until both have ended or the time limit kills the program. Reading
 * them together keeps the program from blocking on one full pipe while the other is awaited. The
 * child is reaped after the loop, which yields the status. The remaining functions are small
 * helpers for files, PNG headers and installed commands.
 */
#include "tests/support/ProgramRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace testsupport {

ProgramResult runVelmora(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         int timeoutSeconds) {
  return runVelmoraSignalled(args, env, 0, 0, timeoutSeconds);
}

ProgramResult runVelmoraSignalled(const std::vector<std::string>& args, const std::vector<std::string>& env, int signal,
                                  int afterMs, int timeoutSeconds) {
  ProgramResult result;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    // putenv() keeps the pointer it is given, so each entry needs a copy of its own that is not
    // freed.
    for (const auto& e : env) putenv(strdup(e.c_str()));
    // Comes after the caller's entries, so a driver named in env wins over the dummy one.
    if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    std::string binary = VELMORA_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  const auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::seconds(timeoutSeconds);
  auto signalAt = start + std::chrono::milliseconds(afterMs);
  // Signal 0 means none: it counts as sent already, and only the deadline bounds the waits.
  bool signalled = signal == 0;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    const auto now = std::chrono::steady_clock::now();
    if (!signalled && now >= signalAt) {
      kill(pid, signal);
      signalled = true;
    }
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                       (signalled ? deadline : std::min(deadline, signalAt)) - now)
                       .count());
    // Less than a millisecond before signalAt is cut to 0; looking again keeps that from being
    // taken for the timeout below.
    if (!signalled && left <= 0) continue;
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, left) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up can come with data still in the pipe, so only read() returning 0 or less closes
      // an entry. poll() skips an entry whose fd is -1.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, size_t(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::pair<int, int> pngSize(const std::string& path) {
  std::string data = readFile(path);
  if (data.size() < 24 || data.compare(1, 3, "PNG") != 0) return {0, 0};
  // PNG numbers are big-endian: the bytes 00 00 03 20 give 3 * 256 + 32 = 800. The uint8_t cast
  // keeps bytes from 0x80 up from turning negative.
  auto be32 = [&](std::size_t at) {
    return (int(uint8_t(data[at])) << 24) | (int(uint8_t(data[at + 1])) << 16) | (int(uint8_t(data[at + 2])) << 8) |
           int(uint8_t(data[at + 3]));
  };
  return {be32(16), be32(20)};
}

bool haveCommand(const std::string& name) {
  std::string cmd = "command -v " + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace testsupport
