#include "desktop/DesktopProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/AppState.h"
#include "app/LaunchDelegate.h"
#include "desktop/DesktopHost.h"
#include "desktop/ScriptRunner.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/base/WorkerPool.h"
#include "engine/image/TextureCache.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/SdlWindowView.h"
#include "engine/platform/SignalWatch.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/HeadlessView.h"
#include "engine/scene/PangoLibrary.h"
#include "engine/storage/UserDefault.h"
#include "lock/LockScreens.h"
#include "settings/SettingsScreens.h"
#include "store/BgServiceSetting.h"

namespace fs = std::filesystem;

const char* DesktopProgram::usage() {
  return "usage: velmora settings|lock [options]\n"
         "       velmora store dump [--data-dir DIR]\n"
         "       velmora store set [--data-dir DIR] KEY bool|int|string VALUE\n"
         "\n"
         "options:\n"
         "  --data-dir DIR        where settings and downloads are kept (default: the XDG data folder)\n"
         "  --lang CODE           device language code, e.g. vi or en (default: from the environment)\n"
         "  --now YYYY-MM-DDTHH:MM  start the wall clock at this local time\n"
         "  --size WxH            window size in pixels\n"
         "  --headless            no window\n"
         "  --script FILE         replay input from FILE (see the README)\n"
         "  --bg-service URL      the background-list service, http(s)://host[:port]; remembered\n"
         "                        (default: the sample service at http://127.0.0.1:8765)\n"
         "  --trace-input         log every touch and key the window receives\n"
         "  --stats               at the end, print the frames run and the peak memory\n"
         "  --draw-every-frame    headless: draw every frame as a screen would (to measure it)\n"
         "  --help                this text\n"
         "\n"
         "exit status: 0 the program ended itself, 1 an error, 2 a script ran out while it ran,\n"
         "             3 the window was closed from outside, 128 + N signal N ended it\n";
}

// The data folder of --data-dir (absolute from the current folder) or the default, created;
// false with a message when there is none or it cannot be made. Never a run in memory only.
bool DesktopProgram::useDataDir(const std::string& given, std::string& error) {
  auto* files = eng::FileUtils::getInstance();
  std::string dir = given.empty() ? eng::FileUtils::defaultWritablePath() : eng::FileUtils::absolutePath(given);
  if (dir.empty()) {
    error = "no data folder: set HOME or an absolute XDG_DATA_HOME, or give --data-dir";
    return false;
  }
  files->setWritablePath(dir);
  const std::string path = files->getWritablePath();
  if (!files->isDirectoryExist(path)) {
    error = "can not create the data folder " + path;
    return false;
  }
  return true;
}

std::string DesktopProgram::findResourceRoot() {
  // resources/ beside the build folder of the program, else the source tree's.
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      if (fs::is_directory(dir / "resources" / "fonts", ec)) return (dir / "resources").string() + "/";
    }
  }
#ifdef VELMORA_SOURCE_DIR
  return std::string(VELMORA_SOURCE_DIR) + "/resources/";
#else
  return "resources/";
#endif
}

bool DesktopProgram::parseNow(const std::string& text, long long& epoch) {
  std::tm tm{};
  int y, mo, d, h, mi;
  char tail;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || y < 1970 || y > 2100)
    return false;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == -1 || tm.tm_mday != d || tm.tm_mon != mo - 1) return false;  // e.g. 2026-02-30
  epoch = t;
  return true;
}

bool DesktopProgram::parseSize(const std::string& text, int& width, int& height) {
  // Digits only, each side parsed whole: a number too large for an int is refused, never
  // wrapped into a small one.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto side = [](const std::string& digits, int& out) {
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    out = std::stoi(digits);
    return out >= 16 && out <= 8192;
  };
  return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

bool DesktopProgram::parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  std::size_t i = 0;
  auto value = [&](const std::string& name, std::string& out) {
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "settings" || a == "lock") {
      if (!o.mode.empty()) {
        error = "the mode is given twice";
        return false;
      }
      o.mode = a;
    } else if (a == "--data-dir") {
      if (!value(a, o.dataDir)) return false;
      if (o.dataDir.empty()) {
        error = "--data-dir needs a folder, got ''";
        return false;
      }
    } else if (a == "--lang") {
      if (!value(a, o.lang)) return false;
      o.haveLang = true;
    } else if (a == "--now") {
      if (!value(a, o.now)) return false;
      long long epoch;
      if (!parseNow(o.now, epoch)) {
        error = "--now wants YYYY-MM-DDTHH:MM, got '" + o.now + "'";
        return false;
      }
    } else if (a == "--size") {
      std::string size;
      if (!value(a, size)) return false;
      int w = 0, h = 0;
      if (!parseSize(size, w, h)) {
        error = "--size wants WxH in pixels (16..8192), got '" + size + "'";
        return false;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--draw-every-frame") {
      o.drawEveryFrame = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--trace-input") {
      o.traceInput = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      if (!value(a, o.script)) return false;
    } else if (a == "--bg-service") {
      std::string url;
      if (!value(a, url)) return false;
      if (!BgServiceSetting::checkBaseUrl(url, o.bgService, error)) return false;
    } else {
      error = "unknown argument '" + a + "'";
      return false;
    }
  }
  if (!o.help && o.mode.empty()) {
    error = "say settings or lock";
    return false;
  }
  return true;
}

int DesktopProgram::storeCommand(const std::vector<std::string>& args) {
  std::string dataDir;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir" && i + 1 < args.size()) {
      dataDir = args[++i];
      if (dataDir.empty()) {
        std::fprintf(stderr, "velmora: --data-dir needs a folder, got ''\n");
        return 1;
      }
    } else {
      rest.push_back(args[i]);
    }
  }
  const bool dump = !rest.empty() && rest[0] == "dump" && rest.size() == 1;
  const bool set = !rest.empty() && rest[0] == "set" && rest.size() == 4;
  if (!dump && !set) {
    std::fprintf(stderr, "%s", usage());
    return 1;
  }
  // These commands inspect and edit: nothing is made that is not there, and a store they
  // cannot read is left exactly as it is (restoring it is the program's work at its start).
  auto* files = eng::FileUtils::getInstance();
  const std::string dir =
      dataDir.empty() ? eng::FileUtils::defaultWritablePath() : eng::FileUtils::absolutePath(dataDir);
  if (dir.empty() || !files->isDirectoryExist(dir)) {
    std::fprintf(stderr, "velmora: the data folder %s does not exist\n", dir.empty() ? "(none)" : dir.c_str());
    return 1;
  }
  files->setWritablePath(dir);
  eng::UserDefault::setRepairs(false);
  // The one line below says why; the store's own log would say it twice.
  eng::setLogSink([](const std::string&) {});
  struct stat st;
  if (dump && ::lstat(eng::UserDefault::storePath().c_str(), &st) != 0 && errno == ENOENT) return 0;  // nothing stored
  auto* store = eng::UserDefault::getInstance();
  if (!store->isOpen()) {
    std::fprintf(stderr, "velmora: %s\n", store->lastError().c_str());
    return 1;
  }
  if (dump) {
    std::vector<eng::UserDefault::Entry> entries;
    if (!store->listEntries(entries)) {
      std::fprintf(stderr, "velmora: %s\n", store->lastError().c_str());
      return 1;
    }
    for (const auto& e : entries)
      std::printf("%s %s %s\n", e.key.c_str(), eng::UserDefault::typeName(e.type), e.value.c_str());
    return 0;
  }
  {
    const std::string &key = rest[1], &type = rest[2], &value = rest[3];
    if (type == "bool") {
      if (value != "true" && value != "false" && value != "1" && value != "0") {
        std::fprintf(stderr, "velmora: a bool is true or false, got '%s'\n", value.c_str());
        return 1;
      }
      store->setBoolForKey(key.c_str(), value == "true" || value == "1");
    } else if (type == "int") {
      char* end = nullptr;
      long v = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || v < INT32_MIN || v > INT32_MAX) {
        std::fprintf(stderr, "velmora: not an int: '%s'\n", value.c_str());
        return 1;
      }
      store->setIntegerForKey(key.c_str(), int(v));
    } else if (type == "string") {
      store->setStringForKey(key.c_str(), value);
    } else {
      std::fprintf(stderr, "velmora: TYPE is bool, int or string, got '%s'\n", type.c_str());
      return 1;
    }
    if (!store->flush()) {
      std::fprintf(stderr, "velmora: could not write the store: %s\n", store->lastError().c_str());
      return 1;
    }
    return 0;
  }
}

int DesktopProgram::main(int argc, char** argv) {
  // Before SDL starts, so that it leaves the termination signals to us.
  eng::SignalWatch::install();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "store") return storeCommand({args.begin() + 1, args.end()});
  // The workers first: while the labels' library loads beside the rest of the start, no thread
  // could be started.
  eng::WorkerPool::shared()->start();
  eng::openPangoEarly();

  Options o;
  std::string error;
  if (!parseOptions(args, o, error)) {
    std::fprintf(stderr, "velmora: %s\n%s", error.c_str(), usage());
    return 1;
  }
  if (o.help) {
    std::printf("%s", usage());
    return 0;
  }
  ScriptRunner script;
  if (!o.script.empty() && !script.loadFile(o.script, error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 1;
  }

  auto* files = eng::FileUtils::getInstance();
  files->setResourceRoot(findResourceRoot());
  if (!useDataDir(o.dataDir, error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 1;
  }
  if (!o.bgService.empty()) {
    std::string refused;
    if (!BgServiceSetting::setBaseUrl(o.bgService, refused) || !eng::UserDefault::getInstance()->flush()) {
      std::fprintf(stderr, "velmora: could not store the background service's address %s\n", o.bgService.c_str());
      return 1;
    }
  }
  if (o.haveLang) eng::Device::setLanguageOverride(o.lang);
  if (!o.now.empty()) {
    long long epoch = 0;
    parseNow(o.now, epoch);
    eng::WallClock::fix(std::time_t(epoch));
  }

  auto* director = eng::Director::getInstance();
  eng::SdlWindowView* window = nullptr;
  if (o.headless) {
    auto* view = eng::HeadlessView::create(float(o.width ? o.width : 720), float(o.height ? o.height : 1200));
    view->setDrawEveryFrame(o.drawEveryFrame);
    director->setDisplayView(view);
  } else {
    std::string why;
    window = eng::SdlWindowView::create("Velmora", o.width ? o.width : 432, o.height ? o.height : 720, &why);
    if (!window) {
      const char* display = std::getenv("DISPLAY");
      std::fprintf(stderr, "velmora: %s (DISPLAY=%s); run it on a display or with --headless\n", why.c_str(),
                   display && *display ? display : "not set");
      return 1;
    }
    window->setTraceInput(o.traceInput);
    director->setDisplayView(window);
    // The window opens while the first screen's pictures decode, when the screen first waits
    // for one (or else as the loop starts).
    eng::TextureCache::getInstance()->setBeforeWait([window]() { window->open(); });
  }

  DesktopHost::Options hostOptions;
  hostOptions.dataDir = files->getWritablePath();
  hostOptions.headless = o.headless;
  DesktopHost::install(hostOptions);
  if (window) DesktopHost::setVibrateHook([window]() { window->shake(); });

  registerLockScreens();
  registerSettingsScreens();
  // The phone's host sets the mode before the engine starts.
  setStateNative(nullptr, nullptr, o.mode == "lock" ? app::kStateLock : 0);

  LaunchDelegate delegate;
  eng::Application::RunOptions run;
  run.fixedStep = o.headless || !o.script.empty();
  if (!o.script.empty()) {
    run.beforeFrame = [&script]() { return script.beforeFrame(); };
  } else if (o.headless) {
    // Headless without a script: nothing can ever happen; run a moment and stop.
    int frames = 0;
    run.beforeFrame = [frames]() mutable { return ++frames <= 1; };
  }
  int status = delegate.run(run);
  eng::TextureCache::getInstance()->setBeforeWait({});
  if (window && !window->isOpen()) {
    std::fprintf(stderr, "velmora: %s\n", window->openError().c_str());
    status = 1;
  }
  if (const int signal = eng::SignalWatch::pending()) {
    std::fprintf(stderr, "velmora: ended by signal %d\n", signal);
    status = 128 + signal;
  }
  if (!script.runtimeError().empty()) {
    std::fprintf(stderr, "velmora: %s\n", script.runtimeError().c_str());
    status = 1;
  }
  if (o.stats) {
    long peakKb = 0;
    std::ifstream proc("/proc/self/status");
    for (std::string line; std::getline(proc, line);)
      if (line.rfind("VmHWM:", 0) == 0) peakKb = std::stol(line.substr(6));
    std::fprintf(stderr, "stats: frames=%lu peak_rss_kb=%ld\n", director->getTotalFrames(), peakKb);
  }
  eng::UserDefault::destroyInstance();
  eng::HttpClient::destroyInstance();
  eng::AudioEngine::end();
  return status;
}
