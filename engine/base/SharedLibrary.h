#pragma once
// SharedLibrary: a library opened when first needed rather than when the program starts, so
// that a start which never fetches or plays anything does not load those libraries and all
// of theirs.
#include <string>

namespace eng {

class SharedLibrary {
 public:
  // The library by its file name (e.g. "libcurl.so.4"), opened once and kept for the life of
  // the process; null (and logged) when it cannot be opened. Safe from any thread.
  static SharedLibrary* open(const std::string& name);

  // Points fn at the library's function name; false (fn null) when it has none.
  template <class F>
  bool bind(F*& fn, const char* name) const {
    fn = reinterpret_cast<F*>(symbol(name));
    return fn != nullptr;
  }

 private:
  explicit SharedLibrary(void* handle) : mHandle(handle) {}
  void* symbol(const char* name) const;
  void* mHandle;
};

}  // namespace eng
