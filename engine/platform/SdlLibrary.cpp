/*
 * Opens SDL2 and SDL2_image at run time and hands out their functions. Each library is tried once,
 * in the initialiser of a function-local static, so a failure is remembered too and not tried
 * again.
 */
#include "engine/platform/SdlLibrary.h"

#include <atomic>

#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"

namespace eng {
namespace {
std::atomic<bool> gOpened{false};
}  // namespace

const SdlFunctions& sdl() {
  static const SdlFunctions functions = [] {
    SdlFunctions f;
    SharedLibrary* lib = SharedLibrary::open("libSDL2-2.0.so.0");
    if (!lib) return f;
    bool all = true;
// The bind stands before the && so that every name is tried even after one has failed.
#define VELMORA_SDL_BIND(name) all = lib->bind(f.name, #name) && all;
    VELMORA_SDL_FUNCTIONS(VELMORA_SDL_BIND)
#undef VELMORA_SDL_BIND
    if (!all) {
      logWarning("SDL2 lacks functions the engine calls; going on without it");
      // A fresh struct, so no caller sees a half-filled table.
      return SdlFunctions();
    }
    f.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    f.loaded = true;
    gOpened = true;
    return f;
  }();
  return functions;
}

decltype(&::IMG_Load_RW) sdlImageLoad() {
  static const decltype(&::IMG_Load_RW) load = []() -> decltype(&::IMG_Load_RW) {
    // The image loader is of use only with SDL2's own functions, so those come first.
    if (!sdl().loaded) return nullptr;
    SharedLibrary* lib = SharedLibrary::open("libSDL2_image-2.0.so.0");
    decltype(&::IMG_Load_RW) fn = nullptr;
    return lib && lib->bind(fn, "IMG_Load_RW") ? fn : nullptr;
  }();
  return load;
}

bool sdlOpened() { return gOpened; }

}  // namespace eng
