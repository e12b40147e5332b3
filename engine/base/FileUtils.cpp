#include "engine/base/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"

namespace eng {
namespace {

std::string withSeparator(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  // No HOME (a service, a bare container): ask the user database.
  struct passwd pw;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return "";
}

bool writeAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// $XDG_DATA_HOME/velmora/, else ~/.local/share/velmora/. A relative XDG_DATA_HOME is not a
// base folder by the XDG rules and is ignored, and so is a relative home: a folder that
// depended on where the program was started would lose the settings on the next start.
std::string FileUtils::defaultWritablePath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return withSeparator(xdg) + "velmora/";
  std::string home = homeFolder();
  if (home.empty() || home.front() != '/') return "";
  return withSeparator(home) + ".local/share/velmora/";
}

std::string FileUtils::absolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? std::string() : full.lexically_normal().string();
}

FileUtils* FileUtils::getInstance() {
  static FileUtils instance;
  return &instance;
}

void FileUtils::setResourceRoot(const std::string& root) { mResourceRoot = root; }

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty() || filename.front() == '/' || mResourceRoot.empty()) return filename;
  return withSeparator(mResourceRoot) + filename;
}

std::string FileUtils::getWritablePath() const {
  std::string path = mWritablePath.empty() ? defaultWritablePath() : mWritablePath;
  if (path.empty()) {
    logWarning("FileUtils: no writable folder (no absolute XDG_DATA_HOME or home folder)");
    return path;
  }
  // Created on every ask rather than once: a folder removed behind our back comes back.
  if (!isDirectoryExist(path) && !createDirectory(path)) {
    logWarning("FileUtils: can not create the writable folder %s", path.c_str());
  }
  return path;
}

// Made absolute at once: a relative folder would be read against the current folder by some
// and against the resource root by others.
void FileUtils::setWritablePath(const std::string& path) { mWritablePath = withSeparator(absolutePath(path)); }

bool FileUtils::isFileExist(const std::string& path) const {
  if (path.empty()) return false;
  struct stat st;
  return ::stat(fullPathForFilename(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
  if (path.empty()) return false;
  struct stat st;
  return ::stat(fullPathForFilename(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::path full(fullPathForFilename(path));
  std::filesystem::create_directories(full, ec);
  return std::filesystem::is_directory(full, ec);
}

bool FileUtils::removeFile(const std::string& path) const {
  if (!isFileExist(path)) return false;
  return ::unlink(fullPathForFilename(path).c_str()) == 0;
}

bool FileUtils::getContents(const std::string& path, std::string& out) const {
  if (path.empty()) return false;
  std::string why;
  return RegularFile::read(fullPathForFilename(path), std::numeric_limits<std::size_t>::max(), out, why);
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
  std::string data;
  if (!getContents(path, data)) return "";
  return data;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const {
  if (path.empty()) return false;
  const std::string target = fullPathForFilename(path);
  // The temporary sits next to the target so that the rename never crosses file systems;
  // a reader sees either the old file or the whole new one.
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // Named apart from the target: a target name near the file-name limit leaves no room
    // for a suffix.
    temp = folder + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
  if (from.empty() || to.empty()) return false;
  return std::rename(fullPathForFilename(from).c_str(), fullPathForFilename(to).c_str()) == 0;
}

}  // namespace eng
