#include "desktop/DesktopHost.h"

#include <cstdio>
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

void openPicker() {
  std::lock_guard<std::mutex> lock(gMutex);
  gPickerOpen = true;
}
}  // namespace

void DesktopHost::install(const Options& options) {
  gOptions = options;
  const char* app = "AppActivity";
  offer(app, "share", "(Ljava/lang/String;)V");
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
