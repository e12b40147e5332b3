#include "desktop/DesktopHost.h"

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/GallaryHelper.h"
#include "platform/HostCalls.h"
#include "platform/Log.h"

namespace {
std::mutex gMutex;
DesktopHost::Options gOptions;
bool gPickerOpen = false;
std::string gLastLine;
std::function<void()> gVibrate;

std::string joinArgs(const std::vector<eng::HostArg>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ",";
    out += eng::HostCalls::argToString(args[i]);
  }
  return out;
}

void printCall(const std::string& cls, const std::string& method, const std::vector<eng::HostArg>& args) {
  std::string line = "host: " + cls + "." + method + "(" + joinArgs(args) + ")";
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gLastLine = line;
  }
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

void offer(const std::string& cls, const std::string& method, const std::string& signature,
           std::function<void(const std::vector<eng::HostArg>&)> effect = nullptr) {
  eng::HostCalls::getInstance()->registerStaticMethod(
      cls, method, signature, [cls, method, effect](const std::vector<eng::HostArg>& args) {
        printCall(cls, method, args);
        if (effect) effect(args);
      });
}

void rememberActive(int value) {
  if (gOptions.dataDir.empty()) return;
  std::string path = gOptions.dataDir + "/host-active";
  std::ofstream out(path, std::ios::trunc);
  out << value << "\n";
}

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
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buffer[1024];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
  close(fds[0]);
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

void openPicker() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gPickerOpen = true;
  }
  if (!gOptions.headless) choosePicture();
}

// The shared text goes to the clipboard where there is a display.
void copyToClipboard(const std::string& text) {
  if (gOptions.headless || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (SDL_SetClipboardText(text.c_str()) != 0) eng::log("cannot copy to the clipboard: %s", SDL_GetError());
}
}  // namespace

void DesktopHost::install(const Options& options) {
  gOptions = options;
  const char* app = "AppActivity";
  offer(app, "share", "(Ljava/lang/String;)V", [](const std::vector<eng::HostArg>& args) {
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
  offer(app, "getPathImageGallery", "()V", [](const std::vector<eng::HostArg>&) { openPicker(); });
  offer(app, "getPathImageForBackgroundGallery", "()V", [](const std::vector<eng::HostArg>&) { openPicker(); });
  offer("HomeLockActivity", "callVibrate", "()V", [](const std::vector<eng::HostArg>&) {
    if (gVibrate) gVibrate();
  });
}

void DesktopHost::uninstall() {
  eng::HostCalls::getInstance()->unregisterAll();
  std::lock_guard<std::mutex> lock(gMutex);
  gPickerOpen = false;
  gVibrate = nullptr;
}

bool DesktopHost::isPickerOpen() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gPickerOpen;
}

void DesktopHost::answerPicker(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gPickerOpen = false;
  }
  // The phone's host answers on a thread of its own.
  std::thread host([path]() { onPickerGallary(nullptr, nullptr, path.c_str()); });
  host.join();
}

void DesktopHost::setVibrateHook(std::function<void()> hook) { gVibrate = std::move(hook); }

std::string DesktopHost::lastLine() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gLastLine;
}
