#pragma once
// StoreCommand: "velmora store dump|keys|get|set|unset" looks into and edits the settings
// store of a data folder, by the keys of the store's key table.
#include <string>
#include <vector>

class StoreCommand {
 public:
  // The arguments after "store"; returns the exit status (0 done, 1 an error or a key that
  // is not stored).
  static int run(const std::vector<std::string>& args);
  static const char* usage();
};
