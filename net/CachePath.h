#pragma once
// Where a download is kept: writable path + folder + "/" + the encoded URL + extension. A name
// that would pass the file system's limit is the URL's SHA-256 digest instead.
#include <string>

class CachePath {
 public:
  static constexpr std::size_t kMaxFileName = 255;

  // The file's name inside its folder, extension included.
  static std::string fileName(const std::string& url, const std::string& extension);
  // The full path under the engine's writable path.
  static std::string forUrl(const std::string& folder, const std::string& url, const std::string& extension);
  static std::string folderPath(const std::string& folder);
};
