/*
 * Stores and logs the mode that Application::startApp compares with kStateLock.
 */
#include "app/AppState.h"

#include "engine/base/Log.h"

namespace app {
int state = 0;
}

void setStateNative(void*, void*, int mode) {
  eng::log("setStateNative: mode %d", mode);
  app::state = mode;
}
