#pragma once
// Files: the resource root (read-only assets), the writable path and whole-file reading and writing.
#include <string>

namespace eng {

class FileUtils {
 public:
  static FileUtils* getInstance();

  // The folder of the application's assets; relative asset paths are looked up under it.
  void setResourceRoot(const std::string& root);
  const std::string& getResourceRoot() const { return mResourceRoot; }
  // An absolute path stays as it is; a relative one is joined to the resource root.
  std::string fullPathForFilename(const std::string& filename) const;

  // Always ends with a separator; created on first use. Empty when none can be worked out.
  std::string getWritablePath() const;
  // A relative path is taken from the current folder and kept absolute.
  void setWritablePath(const std::string& path);
  // The writable folder when none is set: an absolute path ending in a separator, or empty.
  static std::string defaultWritablePath();
  // path made absolute against the current folder (empty stays empty).
  static std::string absolutePath(const std::string& path);

  bool isFileExist(const std::string& path) const;  // a regular file (relative: under the resource root)
  bool isDirectoryExist(const std::string& path) const;
  bool createDirectory(const std::string& path) const;  // with its parents; true if it exists afterwards
  bool removeFile(const std::string& path) const;
  // Moves a file into place in one step (over any file already there); same file system only.
  bool renameFile(const std::string& from, const std::string& to) const;

  // Whole-file reading and writing; false when the file cannot be read / written.
  bool getContents(const std::string& path, std::string& out) const;
  std::string getStringFromFile(const std::string& path) const;                    // "" when unreadable
  bool writeStringToFile(const std::string& data, const std::string& path) const;  // via a temporary, then rename

 private:
  std::string mResourceRoot;
  std::string mWritablePath;
};

}  // namespace eng
