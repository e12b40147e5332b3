#pragma once
// Opening files that come from outside (pictures, fonts, scripts, the store): only regular
// files, never a pipe, a device or a folder that would block or never end.
#include <cstdio>
#include <string>

namespace eng {

class RegularFile {
 public:
  // A descriptor open for reading on path, or -1 with why set. The file is checked before it
  // is opened, opened without blocking, and checked again on the open descriptor.
  static int open(const std::string& path, std::string& why);
  // The same as a stdio stream (closing it closes the descriptor); null with why set.
  static std::FILE* openStream(const std::string& path, std::string& why);
  // The whole file when it is a regular file of at most maxBytes; false with why set.
  static bool read(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why);
  // path names a regular file (after links); missing, a folder, a pipe or a device do not.
  static bool isRegular(const std::string& path);
};

}  // namespace eng
