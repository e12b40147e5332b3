/*
 * Opens pangocairo at run time and binds its functions into one shared table, filled once; an
 * early thread can do that work ahead of the first caller.
 */
#include "engine/scene/PangoLibrary.h"

#include <thread>

#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"

namespace eng {

const PangoFunctions& pango() {
  static const PangoFunctions functions = [] {
    PangoFunctions f;
    // pangocairo brings pango, pangoft2 and GLib with it; its handle finds their functions.
    SharedLibrary* lib = SharedLibrary::open("libpangocairo-1.0.so.0");
    if (!lib) return f;
    bool all = true;
// The bind comes before && so that one miss does not skip the names after it.
#define VELMORA_PANGO_BIND(name) all = lib->bind(f.name, #name) && all;
    VELMORA_PANGO_FUNCTIONS(VELMORA_PANGO_BIND)
#undef VELMORA_PANGO_BIND
    if (!all) {
      logError("pango lacks functions the engine calls; no text can be drawn");
      return PangoFunctions();
    }
    f.loaded = true;
    return f;
  }();
  return functions;
}

void openPangoEarly() {
  std::thread([] { pango(); }).detach();
}

}  // namespace eng
