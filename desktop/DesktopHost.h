#pragma once
// The desktop's stand-in for the phone's host activities. It offers every host method the
// program calls, prints one line per call on standard output ("host: Class.method(args)"),
// remembers the on/off state in a small file of its own, and answers photo-picker requests.
#include <functional>
#include <string>

class DesktopHost {
 public:
  struct Options {
    std::string dataDir;     // where the host keeps its own file
    bool headless = true;    // no display: the picker is answered by scripts only
  };
  static void install(const Options& options);
  static void uninstall();

  // True between a picker request and its answer.
  static bool isPickerOpen();
  // Answers the open picker request with path, from another thread as a phone would.
  static void answerPicker(const std::string& path);

  // The window's shake for vibration; set by the program when it has a window.
  static void setVibrateHook(std::function<void()> hook);
  // The line the host writes for a call (tests check it).
  static std::string lastLine();
};
