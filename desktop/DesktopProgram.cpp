/*
 * Turns the command line into one run of the application and an exit status. main sends store and
 * help off at once, has parseOptions fill Options, and stops with a message when a step of the
 * start fails. Set-up then goes in a fixed order: script, resource root, data folder, stored
 * address, language and clock, recorder, view, host, screens. The engine's shared instances carry
 * the state, so later steps read what earlier ones set there. After the run, main combines the
 * window's, the signal's and the script's outcome into the status.
 */
#include "desktop/DesktopProgram.h"

#include <getopt.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/AppState.h"
#include "app/LaunchDelegate.h"
#include "desktop/DesktopHost.h"
#include "desktop/InputRecorder.h"
#include "desktop/ScriptRunner.h"
#include "desktop/StoreCommand.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/base/WorkerPool.h"
#include "engine/image/TextureCache.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/SignalWatch.h"
#include "engine/platform/WindowView.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/HeadlessView.h"
#include "engine/scene/PangoLibrary.h"
#include "engine/scene/Renderer.h"
#include "engine/storage/UserDefault.h"
#include "lock/LockScreens.h"
#include "settings/SettingsScreens.h"
#include "store/BgServiceSetting.h"

namespace fs = std::filesystem;

namespace {
// Shown as the window's icon; the same picture is installed as the desktop entry's.
constexpr const char* kWindowIcon = "menu/menu_icon_lock.png";
}  // namespace

const char* DesktopProgram::usage() {
  return "usage: velmora settings|lock [options]\n"
         "       velmora store dump|keys|get|set|unset ...   (velmora store --help)\n"
         "       velmora help script                        the script commands\n"
         "       velmora --version\n"
         "\n"
         "  settings              the settings screens (the phone's settings activity)\n"
         "  lock                  the lock screen (the phone's lock activity)\n"
         "\n"
         "options (--opt=value or --opt value; -- ends the options):\n"
         "  --data-dir DIR        where settings and downloads are kept\n"
         "                        (default: $XDG_DATA_HOME/velmora or ~/.local/share/velmora)\n"
         "  --lang CODE           the device's language (default: from the environment); vi or vn\n"
         "                        shows Vietnamese, any other code English, as on a phone\n"
         "  --now YYYY-MM-DDTHH:MM  start the wall clock at this local time\n"
         "  --size WxH            window size in pixels (16..8192 each)\n"
         "  --headless            no window\n"
         "  --script FILE         replay input from FILE, or from standard input for -\n"
         "  --record FILE         in a window: write the mouse and keys as a script to FILE\n"
         "  --bg-service URL      the background-list service, http(s)://host[:port]; remembered\n"
         "                        (default: the sample service at http://127.0.0.1:8765)\n"
         "  --verbose             show the diagnostic lines as well as warnings and errors\n"
         "  --quiet               show errors only\n"
         "  --trace-input         log every touch and key the window receives\n"
         "  --stats               at the end, print the frames run, the peak memory and when\n"
         "                        the first frame was shown (steady clock)\n"
         "  --draw-every-frame    headless: draw every frame as a screen would (to measure it)\n"
         "  -h, --help            this text\n"
         "  --version             the program's version\n"
         "\n"
         "In a window the mouse is the finger, Escape the back key, F12 saves a screenshot.\n"
         "\n"
         "exit status: 0 the program ended itself, 1 an error, 2 a script ran out while it ran,\n"
         "             3 the window was closed from outside, 128 + N signal N ended it\n";
}

const char* DesktopProgram::scriptHelp() {
  return "A script replays input, one command a line, in design points (720 x 1200, origin at the\n"
         "bottom left); # starts a comment. Points lie within 100000 of the origin.\n"
         "\n"
         "  wait S                  let S seconds (0..86400) pass, frame by frame at 60 Hz\n"
         "  down X Y                a touch begins\n"
         "  move X Y                the touch moves\n"
         "  up X Y                  the touch ends\n"
         "  tap X Y                 down, one frame, up, one frame\n"
         "  drag X1 Y1 X2 Y2 [STEPS]  down, STEPS (1..3600, default 10) moves a frame apart, up\n"
         "  key back                the back key\n"
         "  pick PATH               the user chooses PATH in the photo picker (\"\" for none)\n"
         "  shot FILE.png           a screenshot at the output size\n"
         "  dump FILE.json          the running scene as a JSON tree\n"
         "  background, foreground  the host's pause and resume\n"
         "  quit                    stop the script\n"
         "\n"
         "velmora settings --headless --script FILE runs one; --script - reads it from standard\n"
         "input; --record FILE writes what the mouse and keys do in a window as a script.\n";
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
  // Read back because the check must look at the folder FileUtils will really use. Whether it
  // could be made is judged by its being there afterwards.
  const std::string path = files->getWritablePath();
  if (!files->isDirectoryExist(path)) {
    error = "can not create the data folder " + path;
    return false;
  }
  return true;
}

// Tries the installed layout first, then the folders above the binary, then two paths fixed at
// build time. The first match wins, so resources installed beside the binary are preferred to a
// source tree. A found path ends in a slash.
std::string DesktopProgram::findResourceRoot() {
  std::error_code ec;
  // A folder counts as the resources when it has a fonts folder inside. The error_code form makes
  // a missing or unreadable path a plain false instead of an exception.
  auto holdsResources = [&ec](const fs::path& dir) { return fs::is_directory(dir / "fonts", ec); };
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Installed: PREFIX/bin/velmora beside PREFIX/share/velmora, wherever PREFIX was moved.
    const fs::path installed = exe.parent_path().parent_path() / VELMORA_DATA_SUBDIR;
    if (holdsResources(installed)) return installed.string() + "/";
    // Built: resources/ in a folder above the build folder.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      // With the binary at /src/build/bin/velmora this looks for resources in /src/build/bin,
      // /src/build and /src. The walk stops before the root folder, which is its own parent and
      // would keep the loop going for good.
      if (holdsResources(dir / "resources")) return (dir / "resources").string() + "/";
    }
  }
  for (const fs::path& dir : {fs::path(VELMORA_INSTALLED_DATA_DIR), fs::path(VELMORA_SOURCE_DIR) / "resources"}) {
    if (holdsResources(dir)) return dir.string() + "/";
  }
  return "";
}

bool DesktopProgram::parseNow(const std::string& text, long long& epoch) {
  std::tm tm{};
  int y, mo, d, h, mi;
  char tail;
  // The extra %c catches trailing text: 2026-03-01T08:30 converts five fields, 2026-03-01T08:30Z
  // converts six and is refused, and a text cut short gives fewer than five.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5) return false;
  // mktime would carry a minute of 75 into the next hour without complaint, and the test after it
  // compares the day and month, so the ranges are checked first.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || y < 1970 || y > 2100)
    return false;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  // -1 has mktime work out from the local zone whether summer time applies on that date; 0 would
  // put summer times an hour off.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // mktime normalises what it is given: 30 February 2026 comes back as 2 March, so day 2 no longer
  // matches 30.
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
    // Five digits at most keep stoi within int, so it cannot throw: 99999 converts and then fails
    // the range test, 123456 is refused before conversion.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    out = std::stoi(digits);
    return out >= 16 && out <= 8192;
  };
  // Splits at the first x: 432x720 gives 432 and 720, while in 432x720x2 the second part still
  // holds an x and is refused. A refusal may leave width or height changed, so a caller must not
  // use them after false.
  return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

bool DesktopProgram::parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  // Values from 1000 up cannot collide with the character codes getopt_long also returns here:
  // 'h', ':' and '?'.
  enum {
    kDataDir = 1000,
    kLang,
    kNow,
    kSize,
    kHeadless,
    kScript,
    kRecord,
    kBgService,
    kVerbose,
    kQuiet,
    kTraceInput,
    kStats,
    kDrawEveryFrame,
    kVersion,
  };
  static const option kOptions[] = {
      {"data-dir", required_argument, nullptr, kDataDir},
      {"lang", required_argument, nullptr, kLang},
      {"now", required_argument, nullptr, kNow},
      {"size", required_argument, nullptr, kSize},
      {"headless", no_argument, nullptr, kHeadless},
      {"script", required_argument, nullptr, kScript},
      {"record", required_argument, nullptr, kRecord},
      {"bg-service", required_argument, nullptr, kBgService},
      {"verbose", no_argument, nullptr, kVerbose},
      {"quiet", no_argument, nullptr, kQuiet},
      {"trace-input", no_argument, nullptr, kTraceInput},
      {"stats", no_argument, nullptr, kStats},
      {"draw-every-frame", no_argument, nullptr, kDrawEveryFrame},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  // getopt_long permutes its argv; it gets copies.
  std::vector<std::string> text;
  text.reserve(args.size() + 1);
  text.emplace_back("velmora");
  text.insert(text.end(), args.begin(), args.end());
  // Pointers into the strings of text, where optarg will point as well; text must stay alive and
  // unchanged until the scan and the loop over the leftover words are done.
  std::vector<char*> argv;
  argv.reserve(text.size() + 1);
  for (std::string& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = int(text.size());
  optind = 0;  // a fresh scan (GNU)
  opterr = 0;  // the messages are ours
  // The colon that opens ":h" makes a missing value come back as ':' rather than '?', so the two
  // mistakes get different messages.
  for (int c; (c = getopt_long(argc, argv.data(), ":h", kOptions, nullptr)) != -1;) {
    // The word that held the option (for "--opt value", the option itself).
    std::string given = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
    // After "--lang vi" optind has passed both words, so the last one is vi and equals optarg; the
    // option is one further back. After "--lang=vi" the last word differs from vi and is kept.
    if (c != ':' && c != '?' && optarg && given == optarg && optind >= 2) given = argv[optind - 2];
    const std::string name = given.substr(0, given.find('='));
    const std::string value = optarg ? optarg : "";
    switch (c) {
      case 'h':
        o.help = true;
        break;
      case kVersion:
        o.version = true;
        break;
      case kDataDir:
        if (value.empty()) {
          error = "--data-dir needs a folder, got ''";
          return false;
        }
        o.dataDir = value;
        break;
      case kLang:
        o.lang = value;
        // A flag of its own, because an empty code is accepted too and lang alone could not tell
        // it from no option.
        o.haveLang = true;
        break;
      case kNow: {
        long long epoch;
        if (!parseNow(value, epoch)) {
          error = "--now wants YYYY-MM-DDTHH:MM, got '" + value + "'";
          return false;
        }
        o.now = value;
        break;
      }
      case kSize:
        if (!parseSize(value, o.width, o.height)) {
          error = "--size wants WxH in pixels (16..8192), got '" + value + "'";
          return false;
        }
        break;
      case kHeadless:
        o.headless = true;
        break;
      case kScript:
        if (value.empty()) {
          error = "--script needs a file, got ''";
          return false;
        }
        o.script = value;
        break;
      case kRecord:
        if (value.empty()) {
          error = "--record needs a file, got ''";
          return false;
        }
        o.record = value;
        break;
      case kBgService:
        // Checked now, stored later: main writes the address once the data folder is known, so
        // parsing does not need the settings store.
        if (!BgServiceSetting::checkBaseUrl(value, o.bgService, error)) return false;
        break;
      case kVerbose:
        o.verbose = true;
        break;
      case kQuiet:
        o.quiet = true;
        break;
      case kTraceInput:
        o.traceInput = true;
        break;
      case kStats:
        o.stats = true;
        break;
      case kDrawEveryFrame:
        o.drawEveryFrame = true;
        break;
      case ':':
        error = "option '" + name + "' needs a value";
        return false;
      // --headless=1 comes here with optopt set to kHeadless (1004) and an = in the word, so the
      // message is that it takes no value. For an unknown long option getopt_long leaves optopt 0,
      // and the whole word is named as unknown.
      default:
        // A known option given a value it does not take, or one that is not known.
        error = optopt != 0 && given.find('=') != std::string::npos ? "option '" + name + "' takes no value"
                                                                    : "unknown option '" + given + "'";
        return false;
    }
  }
  // getopt_long has moved the non-option words behind the options, so the mode may stand among
  // them: "lock --quiet settings" leaves lock and settings here, and the second is refused.
  for (int i = optind; i < argc; ++i) {
    const std::string word = argv[i];
    if ((word == "settings" || word == "lock") && o.mode.empty()) {
      o.mode = word;
    } else if (word == "settings" || word == "lock") {
      error = "the mode is given twice";
      return false;
    } else {
      error = "unexpected argument '" + word + "'";
      return false;
    }
  }
  if (o.verbose && o.quiet) {
    error = "--verbose and --quiet do not go together";
    return false;
  }
  // The recorder is fed by the window's input watchers, and a headless run creates no window.
  if (!o.record.empty() && o.headless) {
    error = "--record needs a window, not --headless";
    return false;
  }
  if (!o.help && !o.version && o.mode.empty()) {
    error = "say settings or lock";
    return false;
  }
  return true;
}

namespace {
// One line about a wrong command line, and where to read more.
int refuse(const std::string& message) {
  std::fprintf(stderr, "velmora: %s\nTry 'velmora --help'.\n", message.c_str());
  return 1;
}

// A file name for a screenshot in the current folder that is not taken yet.
std::string freeScreenshotName() {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::error_code ec;
  std::string name = std::string("velmora-") + stamp + ".png";
  // A second shot within one second becomes -2, a third -3; the search ends at -999, so the loop
  // is bounded.
  for (int n = 2; fs::exists(name, ec) && n < 1000; ++n)
    name = std::string("velmora-") + stamp + "-" + std::to_string(n) + ".png";
  return (fs::current_path(ec) / name).string();
}
}  // namespace

int DesktopProgram::main(int argc, char** argv) {
  // Before SDL starts, so that it leaves the termination signals to us.
  eng::SignalWatch::install();
  std::vector<std::string> args(argv + 1, argv + argc);
  // store and help have a grammar of their own and are taken out before parseOptions, which would
  // refuse the words as unexpected arguments.
  if (!args.empty() && args[0] == "store") return StoreCommand::run({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "help") {
    if (args.size() == 1 || (args.size() == 2 && (args[1] == "--help" || args[1] == "-h"))) {
      std::printf("%s", usage());
    } else if (args.size() == 2 && args[1] == "script") {
      std::printf("%s", scriptHelp());
    } else if (args.size() == 2 && args[1] == "store") {
      std::printf("%s", StoreCommand::usage());
    } else {
      return refuse("help knows script and store, got '" + args.back() + "'");
    }
    return 0;
  }

  Options o;
  std::string error;
  if (!parseOptions(args, o, error)) return refuse(error);
  if (o.help) {
    std::printf("%s", usage());
    return 0;
  }
  if (o.version) {
    std::printf("velmora %s\n", VELMORA_VERSION);
    return 0;
  }
  eng::setLogThreshold(o.verbose ? eng::LogLevel::Diagnostic : o.quiet ? eng::LogLevel::Error : eng::LogLevel::Notice);
  // The workers first: while the labels' library loads beside the rest of the start, no thread
  // could be started.
  eng::WorkerPool::shared()->start();
  eng::openPangoEarly();

  // Lives until main returns because run.beforeFrame holds a reference to it. It is loaded before
  // the data folder is made, so a script file that cannot be loaded ends the run with no folder
  // created.
  ScriptRunner script;
  if (!o.script.empty() && !script.loadFile(o.script, error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 1;
  }

  auto* files = eng::FileUtils::getInstance();
  const std::string resources = findResourceRoot();
  if (resources.empty()) {
    std::fprintf(stderr, "velmora: the program's resources are missing (looked in %s and beside the program)\n",
                 VELMORA_INSTALLED_DATA_DIR);
    return 1;
  }
  files->setResourceRoot(resources);
  eng::log("resources from %s", resources.c_str());
  // Has to come before the first setting is read or written, since the settings are kept in this
  // folder.
  if (!useDataDir(o.dataDir, error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 1;
  }
  if (!o.bgService.empty()) {
    std::string refused;
    // Flushed at once, so an address that cannot be saved stops the start instead of failing
    // unnoticed later.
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
  // Stays closed without --record, and its calls then do nothing. The watchers below hold
  // references to it, so it must outlive the run.
  InputRecorder recorder;
  if (!o.record.empty() && !recorder.open(o.record, error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 1;
  }

  auto* director = eng::Director::getInstance();
  eng::WindowView* window = nullptr;
  if (o.headless) {
    // Zero means that --size was not given. The default 720 x 1200 matches the design points one
    // to one, while the window's 432 x 720 is the same shape at 0.6.
    auto* view = eng::HeadlessView::create(float(o.width ? o.width : 720), float(o.height ? o.height : 1200));
    view->setDrawEveryFrame(o.drawEveryFrame);
    director->setDisplayView(view);
  } else {
    // The display is reached beside the rest of the start; the first screen names its
    // pictures for decoding meanwhile.
    window = eng::WindowView::create("Velmora", o.width ? o.width : 432, o.height ? o.height : 720);
    window->setTraceInput(o.traceInput);
    window->setIcon(files->fullPathForFilename(kWindowIcon));
    if (recorder.isOpen()) {
      window->setInputWatchers({[&recorder](int phase, eng::Vec2 point) { recorder.touch(phase, point); },
                                [&recorder]() { recorder.backKey(); },
                                [&recorder](bool foreground) { recorder.pause(foreground); }});
    }
    window->setScreenshotKey([director]() {
      const std::string path = freeScreenshotName();
      // Draws the scene as it stands now, so the file does not depend on what the last frame left
      // behind.
      director->renderFrame();
      if (director->getRenderer()->writePng(path.c_str())) {
        eng::logNotice("screenshot saved as %s", path.c_str());
      } else {
        eng::logError("cannot write the screenshot %s", path.c_str());
      }
    });
    director->setDisplayView(window);
    // The window opens while the first screen's pictures decode, when the screen first waits
    // for one (or else as the loop starts).
    eng::TextureCache::getInstance()->setBeforeWait([window]() { window->open(); });
  }

  DesktopHost::Options hostOptions;
  // Taken from files rather than o.dataDir, which is empty for the default and may be relative.
  hostOptions.dataDir = files->getWritablePath();
  hostOptions.headless = o.headless;
  DesktopHost::install(hostOptions);
  if (window) {
    DesktopHost::setVibrateHook([window]() { window->shake(); });
    DesktopHost::setClipboardHook(
        [window](const std::string& text, std::string* error) { return window->copyToClipboard(text, error); });
    // Nothing is printed as if a screen were up before the window is known to open.
    DesktopHost::holdOutput();
    // The hook's answer decides the held lines: true prints them in order, false drops them.
    window->setOpenedHook([](bool opened) { DesktopHost::releaseOutput(opened); });
  }

  registerLockScreens();
  registerSettingsScreens();
  // The phone's host sets the mode before the engine starts.
  setStateNative(nullptr, nullptr, o.mode == "lock" ? app::kStateLock : 0);

  LaunchDelegate delegate;
  eng::Application::RunOptions run;
  // Fixed steps go with headless and scripted runs: a script's waits count frames at 60 Hz, so
  // "wait 2" is 120 frames however fast the machine is.
  run.fixedStep = o.headless || !o.script.empty();
  if (!o.script.empty()) {
    run.beforeFrame = [&script]() { return script.beforeFrame(); };
  } else if (o.headless) {
    // Headless without a script: nothing can ever happen; run a moment and stop.
    int frames = 0;
    // The first call returns true (1 <= 1) and the second false (2 <= 1), which stops the run.
    // mutable lets the lambda count in its own copy.
    run.beforeFrame = [frames]() mutable { return ++frames <= 1; };
  }
  int status = delegate.run(run);
  // The callback holds window; once it is cleared, a wait for a picture after the run can no
  // longer open the window.
  eng::TextureCache::getInstance()->setBeforeWait({});
  // A window that is not open is an error only if the video did not come up or opening it failed.
  // If the application merely ended first, its own status stands.
  if (window && !window->isOpen() && (!window->waitForVideo() || !window->openError().empty())) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "velmora: %s (DISPLAY=%s); run it on a display or with --headless\n",
                 window->openError().c_str(), display && *display ? display : "not set");
    status = 1;
  }
  // A program that ended before its window opened still tells what it called.
  DesktopHost::releaseOutput(!window || window->openError().empty());
  // Writes the last wait and closes the file, so a replay also covers the quiet time after the
  // final input.
  recorder.finish();
  // Replaces the run's status: signal 15 gives 143, the way a shell reports a program ended by a
  // signal.
  if (const int signal = eng::SignalWatch::pending()) {
    std::fprintf(stderr, "velmora: ended by signal %d\n", signal);
    status = 128 + signal;
  }
  // Tested last, so a script's error yields 1 even after a signal.
  if (!script.runtimeError().empty()) {
    std::fprintf(stderr, "velmora: %s\n", script.runtimeError().c_str());
    status = 1;
  }
  if (o.stats) {
    // VmHWM is the kernel's figure for peak resident memory. From "VmHWM:   51234 kB" substr(6)
    // drops the label, and stol skips the blanks and stops at kB, giving 51234; with no such line
    // it stays 0.
    long peakKb = 0;
    std::ifstream proc("/proc/self/status");
    for (std::string line; std::getline(proc, line);)
      if (line.rfind("VmHWM:", 0) == 0) peakKb = std::stol(line.substr(6));
    // The first frame's time on the system's steady clock, for a caller that noted when it
    // started the program.
    const long long shownNs =
        director->getDrawnFrames() == 0
            ? 0
            : std::chrono::duration_cast<std::chrono::nanoseconds>(director->getFirstFrameShownAt().time_since_epoch())
                  .count();
    // Goes to standard error, apart from the host's call lines on standard output. A
    // first_frame_steady_ns of 0 means that no frame was drawn.
    std::fprintf(stderr, "stats: frames=%lu peak_rss_kb=%ld first_frame_steady_ns=%lld\n", director->getTotalFrames(),
                 peakKb, shownNs);
  }
  eng::UserDefault::destroyInstance();
  eng::HttpClient::destroyInstance();
  eng::AudioEngine::end();
  return status;
}
