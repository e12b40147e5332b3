#pragma once
// The desktop's stand-in for the phone's host activities. It offers every host method the
// program calls, prints one line per call on standard output ("host: Class.method(args)"),
// remembers the on/off state in a small file of its own, and answers photo-picker requests.
// Like the phone's host, the picker hands back a copy of the chosen picture kept in a folder of
// its own under the data folder (kPhotoFolder), never the chosen file itself.
#include <functional>
#include <string>

#include "host/GallaryHelper.h"

class DesktopHost {
 public:
  struct Options {
    std::string dataDir;   // where the host keeps its own file
    bool headless = true;  // no display: the picker is answered by scripts only
  };
  static constexpr const char* kPhotoFolder = GallaryHelper::kPhotoFolder;
  static constexpr long long kMaxPhotoBytes = 64ll * 1024 * 1024;

  static void install(const Options& options);
  static void uninstall();

  // True between a picker request and its answer.
  static bool isPickerOpen();
  // The user chose path in the picker: the host copies it and answers the open request with
  // the copy's path ("" when it cannot be copied, and for an empty path), from another thread
  // as a phone would.
  static void answerPicker(const std::string& path);
  // Copies a chosen picture into <dataDir>/DesiredSubfolderName/ under a new name and returns
  // the copy's path; "" for anything but a readable regular file of at most kMaxPhotoBytes.
  static std::string copyPicked(const std::string& dataDir, const std::string& path);

  // The window's shake for vibration; set by the program when it has a window.
  static void setVibrateHook(std::function<void()> hook);
  // The window's clipboard, for a shared text; set by the program when it has a window. It
  // returns false and why when the text could not be put there.
  static void setClipboardHook(std::function<bool(const std::string& text, std::string* error)> hook);
  // The lines of calls made from now on are kept back, not printed, until releaseOutput:
  // while the window is not known to open, a call must not look as if a screen were up.
  static void holdOutput();
  // Prints the lines kept back, in order (or, when print is false, drops them), and prints
  // again as calls come.
  static void releaseOutput(bool print);
  // The line the host writes for a call (tests check it).
  static std::string lastLine();
};
