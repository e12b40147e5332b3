#pragma once
// The host's copies of picked photos (up to 64 MB each) that nothing uses any more: a photo
// screen that closes, with or without OK, removes every copy that no stored setting names.
// A store that cannot be read removes nothing: a copy in use is never taken for a leftover.
#include <cstddef>

class PickedPhotoCopies {
 public:
  PickedPhotoCopies() = delete;

  // The number of copies removed.
  static std::size_t removeUnused();
};
