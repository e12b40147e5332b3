/*
 * Sweeps the host's photo folder in two passes: it collects the file names held by stored string
 * settings, then deletes the regular files and links whose names are not among them.
 */
#include "settings/PickedPhotoCopies.h"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "host/GallaryHelper.h"

std::size_t PickedPhotoCopies::removeUnused() {
  namespace fs = std::filesystem;
  const std::string folder = GallaryHelper::photoFolder();
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ec))) return 0;

  std::vector<eng::UserDefault::Entry> entries;
  if (!eng::UserDefault::getInstance()->listEntries(entries)) {
    eng::logWarning("the settings cannot be read: the copies of picked photos are kept");
    return 0;
  }
  // Kept by name: a setting that names a copy by another spelling of the folder still keeps it.
  std::set<std::string> named;
  // The key plays no part: a value of "/a/b/p1.jpg" under whatever setting keeps p1.jpg.
  for (const auto& e : entries)
    if (e.type == eng::UserDefault::Type::String && !e.value.empty())
      named.insert(fs::path(e.value).filename().string());

  std::size_t removed = 0;
  // An error while listing ends the sweep early, and the count so far is returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    const auto status = it->symlink_status(ec);
    if (ec) break;
    if (!fs::is_regular_file(status) && !fs::is_symlink(status)) continue;
    if (named.count(path.filename().string())) continue;
    // Kept apart from ec, so one file that cannot be removed does not end the loop.
    std::error_code removeError;
    if (fs::remove(path, removeError)) ++removed;
  }
  return removed;
}
