#pragma once
// The mode the host chose before the engine started: 1 = lock mode, anything else = settings.
namespace app {
extern int state;
constexpr int kStateLock = 1;
}  // namespace app

// The host's native callback (of its lock activity) that sets the mode. The first two
// arguments stand for the host's environment and calling object.
void setStateNative(void* env, void* thiz, int mode);
