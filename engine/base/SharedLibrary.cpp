#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "engine/base/Log.h"

namespace eng {

SharedLibrary* SharedLibrary::open(const std::string& name) {
  static std::mutex mutex;
  // Kept, with the libraries, until the process ends; never destroyed, so nothing opened here
  // goes away under a caller during exit.
  static auto* opened = new std::map<std::string, SharedLibrary*>();
  std::lock_guard<std::mutex> lock(mutex);
  auto found = opened->find(name);
  if (found != opened->end()) return found->second;
  // Never closed: the library's own threads and exit handlers may outlive any owner here.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  SharedLibrary* library = nullptr;
  if (handle) {
    library = new SharedLibrary(handle);
  } else {
    log("can not open library %s (%s)", name.c_str(), dlerror());
  }
  (*opened)[name] = library;
  return library;
}

void* SharedLibrary::symbol(const char* name) const { return dlsym(mHandle, name); }

}  // namespace eng
