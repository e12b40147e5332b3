/*
 * Stands in for the phone's side of the program on a desktop: it registers a handler for each host
 * call, and each handler prints the call as a line and may then act on it. Picking a picture goes
 * from openPicker through a chooser thread, or a direct call when headless, to answerPicker, which
 * copies the file into the data folder and reports the copy through onPickerGallary. The vibrate
 * and clipboard hooks are set separately and may be absent. gMutex guards the picker flag and the
 * printed or held lines.
 */
#include "desktop/DesktopHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/HostCalls.h"
#include "host/GallaryHelper.h"

namespace {
std::mutex gMutex;
DesktopHost::Options gOptions;
bool gPickerOpen = false;
std::string gLastLine;
bool gHeld = false;  // lines kept back until the window is known to open
std::vector<std::string> gHeldLines;
std::function<void()> gVibrate;
std::function<bool(const std::string&, std::string*)> gClipboard;

std::string joinArgs(const std::vector<eng::HostArg>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ",";
    out += eng::HostCalls::argToString(args[i]);
  }
  return out;
}

// A call without arguments reads "host: AppActivity.rate()". The last line is recorded even while
// output is held, and the flush lets a reader on a pipe see each line at once.
void printCall(const std::string& cls, const std::string& method, const std::vector<eng::HostArg>& args) {
  std::string line = "host: " + cls + "." + method + "(" + joinArgs(args) + ")";
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gLastLine = line;
    if (gHeld) {
      gHeldLines.push_back(line);
      return;
    }
  }
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

// The handler outlives this call, so it captures its own copies of the names. The line is printed
// before the effect runs, so anything the effect prints follows it.
void offer(const std::string& cls, const std::string& method, const std::string& signature,
           std::function<void(const std::vector<eng::HostArg>&)> effect = nullptr) {
  eng::HostCalls::getInstance()->registerStaticMethod(
      cls, method, signature, [cls, method, effect = std::move(effect)](const std::vector<eng::HostArg>& args) {
        printCall(cls, method, args);
        if (effect) effect(args);
      });
}

// Keeps only the newest value, since the file is truncated on each call. Without a data folder
// nothing is written.
void rememberActive(int value) {
  if (gOptions.dataDir.empty()) return;
  std::string path = gOptions.dataDir + "/host-active";
  std::ofstream out(path, std::ios::trunc);
  out << value << "\n";
}

// "command -v" is built into the shell, hence std::system. The name enters the command unquoted,
// so it must be a plain program name, as the literals passed here are.
bool haveProgram(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Runs a chooser without a shell and returns what it printed (its first line).
std::string runChooser(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit leaves the parent's buffered output and exit handlers,
    // copied by fork, alone.
    _exit(127);
  }
  // The parent must drop its own writing end, or read would never see the end of the pipe.
  close(fds[1]);
  std::string out;
  char buffer[1024];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
  close(fds[0]);
  // Waiting comes after the pipe is drained, so a child with much to print cannot block on a full
  // pipe. It also reaps the child.
  waitpid(pid, nullptr, 0);
  auto end = out.find('\n');
  return end == std::string::npos ? out : out.substr(0, end);
}

// In a window the user picks a picture in a file chooser (or types its path); the answer
// comes from the chooser's thread, as a phone's picker answers from its own.
void choosePicture() {
  std::thread([]() {
    std::string path;
    if (haveProgram("zenity")) {
      path = runChooser({"zenity", "--file-selection", "--title=Choose a picture",
                         "--file-filter=Pictures | *.jpg *.jpeg *.png *.JPG *.JPEG *.PNG"});
    } else if (haveProgram("kdialog")) {
      path = runChooser({"kdialog", "--getopenfilename", ".", "image/jpeg image/png"});
    } else {
      std::fprintf(stdout, "host: path of a picture (empty to cancel): ");
      std::fflush(stdout);
      char line[4096];
      if (std::fgets(line, sizeof line, stdin)) path = line;
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    }
    // Leaving the picker without a choice sends no answer.
    if (!path.empty()) DesktopHost::answerPicker(path);
  }).detach();
}

// The flag is raised before the chooser starts, so a quick answer clears it and is not
// overwritten. Headless, no chooser opens and the picker stays open until answerPicker is called.
void openPicker() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gPickerOpen = true;
  }
  if (!gOptions.headless) choosePicture();
}

// The shared text goes to the clipboard where there is a display.
void copyToClipboard(const std::string& text) {
  if (gOptions.headless || !gClipboard) return;
  std::string error;
  if (!gClipboard(text, &error)) eng::logWarning("cannot copy to the clipboard: %s", error.c_str());
}
}  // namespace

void DesktopHost::install(const Options& options) {
  // Stored before any handler is registered, because the handlers read it.
  gOptions = options;
  const char* app = "AppActivity";
  offer(app, "share", "(Ljava/lang/String;)V", [](const std::vector<eng::HostArg>& args) {
    // The count and type are checked first, since std::get throws on a variant holding another
    // type.
    if (!args.empty() && std::holds_alternative<std::string>(args[0])) copyToClipboard(std::get<std::string>(args[0]));
  });
  offer(app, "rate", "()V");
  offer(app, "setActive", "(I)V", [](const std::vector<eng::HostArg>& args) {
    if (!args.empty() && std::holds_alternative<int>(args[0])) rememberActive(std::get<int>(args[0]));
  });
  offer(app, "showAdBannerBottom", "()V");
  offer(app, "hideBanner", "()V");
  offer(app, "showAd", "()V");
  offer(app, "callVibrate", "()V", [](const std::vector<eng::HostArg>&) {
    if (gVibrate) gVibrate();
  });
  // Both gallery calls open the same picker, and the answer does not say which one asked.
  offer(app, "getPathImageGallery", "()V", [](const std::vector<eng::HostArg>&) { openPicker(); });
  offer(app, "getPathImageForBackgroundGallery", "()V", [](const std::vector<eng::HostArg>&) { openPicker(); });
  offer("HomeLockActivity", "callVibrate", "()V", [](const std::vector<eng::HostArg>&) {
    if (gVibrate) gVibrate();
  });
}

// Handlers go first, then the state they use. Lines still held are dropped unprinted, while the
// options and the last line remain.
void DesktopHost::uninstall() {
  eng::HostCalls::getInstance()->unregisterAll();
  std::lock_guard<std::mutex> lock(gMutex);
  gPickerOpen = false;
  gVibrate = nullptr;
  gClipboard = nullptr;
  gHeld = false;
  gHeldLines.clear();
}

bool DesktopHost::isPickerOpen() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gPickerOpen;
}

void DesktopHost::answerPicker(const std::string& path) {
  std::string dataDir;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gPickerOpen = false;
    // Copied under the lock so that the slow file copy can run without it.
    dataDir = gOptions.dataDir;
  }
  // The phone's host prepares the picture and answers on a thread of its own.
  std::thread host([path, dataDir]() {
    // An empty path, or a copy that fails, is delivered as an empty answer.
    const std::string answer = path.empty() ? std::string() : copyPicked(dataDir, path);
    onPickerGallary(nullptr, nullptr, answer.c_str());
  });
  // Joining means the answer has been handed over by the time this returns.
  host.join();
}

namespace {
// The picture's own extension, lower case, when it is a plain short one; else none.
std::string extensionOf(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The size counts the dot, so one to five characters may follow it: "IMG.JPEG" gives ".jpeg",
  // while "x.j-g" gives none.
  if (ext.size() < 2 || ext.size() > 6) return "";
  for (const char c : ext.substr(1)) {
    // The cast matters because isalnum and tolower are undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(c))) return "";
  }
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Reads all of fd into out, giving up past limit bytes.
bool copyAll(int from, int to, long long limit) {
  char buffer[65536];
  long long total = 0;
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    total += n;
    // Counted while reading, because the file may grow after its size was checked. The test
    // precedes the write, so no more than limit bytes reach the target.
    if (total > limit) return false;
    // write may take only part of the buffer, so the rest is offered again.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}
}  // namespace

std::string DesktopHost::copyPicked(const std::string& dataDir, const std::string& path) {
  if (dataDir.empty() || path.empty()) return "";
  // Opened first and checked on the open file, so what is checked is what is copied.
  int from = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (from < 0) {
    eng::logWarning("host: cannot open the chosen picture %s", path.c_str());
    return "";
  }
  struct stat st {};
  // O_NONBLOCK keeps the open from waiting on a named pipe, which is then turned away here. A file
  // of exactly kMaxPhotoBytes passes.
  if (fstat(from, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPhotoBytes) {
    eng::logWarning("host: the chosen picture %s is not a regular file of at most %lld bytes", path.c_str(),
                    kMaxPhotoBytes);
    close(from);
    return "";
  }
  const std::filesystem::path folder = std::filesystem::path(dataDir) / kPhotoFolder;
  std::error_code ec;
  // An error is not checked here: if the folder is missing, the open below fails and the warning
  // at the end reports it.
  std::filesystem::create_directories(folder, ec);
  // A new name each time: an earlier copy may still be shown by a node or a background.
  static std::atomic<unsigned> counter{0};
  const long long stamp =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::string ext = extensionOf(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // With stamp 5000 and a counter at 0, a JPEG becomes "photo-5000-0.jpg". The counter separates
    // copies made within the same millisecond.
    const std::string name = "photo-" + std::to_string(stamp) + "-" + std::to_string(counter++) + ext;
    const std::string target = (folder / name).string();
    // O_EXCL makes the open fail when the name exists, so an earlier copy is never overwritten.
    int to = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (to < 0) {
      // Only a taken name is worth another try; a new name would not cure other errors.
      if (errno == EEXIST) continue;
      break;
    }
    const bool copied = copyAll(from, to, kMaxPhotoBytes);
    // close can report a write error that surfaced late, so its result counts towards success.
    const bool closed = close(to) == 0;
    close(from);
    if (copied && closed) return target;
    // Removes the partial copy, so a failed attempt leaves no broken picture behind.
    unlink(target.c_str());
    eng::logWarning("host: cannot copy the chosen picture %s", path.c_str());
    return "";
  }
  close(from);
  eng::logWarning("host: cannot make a copy of the chosen picture in %s", folder.string().c_str());
  return "";
}

void DesktopHost::setVibrateHook(std::function<void()> hook) { gVibrate = std::move(hook); }

void DesktopHost::setClipboardHook(std::function<bool(const std::string&, std::string*)> hook) {
  gClipboard = std::move(hook);
}

// Calls made from here on are collected until releaseOutput, which prints them in order or
// discards them.
void DesktopHost::holdOutput() {
  std::lock_guard<std::mutex> lock(gMutex);
  gHeld = true;
}

void DesktopHost::releaseOutput(bool print) {
  // The lock is kept while printing, so a new call's line cannot overtake the held ones.
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gHeld) return;
  gHeld = false;
  if (print) {
    for (const std::string& line : gHeldLines) std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  }
  gHeldLines.clear();
}

// Also returns a line that was held or discarded, so it tells what was called, not what was
// printed.
std::string DesktopHost::lastLine() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gLastLine;
}
