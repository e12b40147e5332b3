/*
 * Opens and reads files only if they are regular ones, putting the reason for a failure in why.
 * openStream() and read() both go through open(), which checks the path first and then the
 * descriptor it got. On success why is left as it was.
 */
#include "engine/base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

bool RegularFile::isRegular(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int RegularFile::open(const std::string& path, std::string& why) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    why = path + ": " + (path.empty() ? "no path" : std::strerror(errno));
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    why = path + ": not a regular file";
    return -1;
  }
  // Non-blocking, so that a pipe put in the file's place since the check cannot hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = path + ": " + std::strerror(errno);
    return -1;
  }
  // Checked again on the descriptor itself, as the path may have come to name something else since
  // the first stat.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = path + ": not a regular file";
    return -1;
  }
  // Non-blocking mode was only for the open; the caller gets an ordinary blocking descriptor.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::FILE* RegularFile::openStream(const std::string& path, std::string& why) {
  const int fd = open(path, why);
  if (fd < 0) return nullptr;
  // From here the stream owns the descriptor, so the caller's fclose closes both; it is closed by
  // hand only when fdopen fails.
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    why = path + ": " + std::strerror(errno);
    ::close(fd);
  }
  return f;
}

bool RegularFile::read(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why) {
  const int fd = open(path, why);
  if (fd < 0) return false;
  struct stat st;
  // Refuses a file already too large before reading it. The limit is inclusive: with maxBytes 10,
  // a file of 10 bytes passes and one of 11 does not.
  if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    why = path + ": larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      why = path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    // The file may grow while it is read.
    if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
      why = path + ": larger than " + std::to_string(maxBytes) + " bytes";
      ::close(fd);
      return false;
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Handed over only once the whole file is in, so a failed read leaves out untouched.
  out = std::move(data);
  return true;
}

}  // namespace eng
