// `make bench`: every figure beside a baseline measured in the same run, with the ratio (the
// machine is shared and noisy; only ratios hold from run to run). A frame is the median of many;
// frame figures and whole-program figures are medians of runs taken in turn with their
// baselines. A figure with a goal says whether it met it; the report ends with the goals
// missed (--strict: exit 1 then). With --benchmark_* arguments the program runs the finer
// benchmarks of this folder instead.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "bench/BenchSupport.h"
#include "bench/PlainDecode.h"
#include "engine/base/FileUtils.h"
#include "engine/base/RefPtr.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "lock/HomeLockScreen.h"
#include "settings/ListItemScreen.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "tests/support/VirtualDisplay.h"
#include "util/Util.h"
#include "widgets/NodeLock.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kDataDir = "/tmp/velmora-bench-figures";
const std::string kThemeDir = kDataDir + "/theme";
const std::string kPhotoDir = kDataDir + "/photos";
const std::string kMenuDir = kDataDir + "/menu";

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::string spread(const std::vector<double>& v) {
  if (v.size() < 2) return "";
  char text[64];
  std::snprintf(text, sizeof text, "[%.3g..%.3g]", *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
  return text;
}

// A goal as the report writes it: "<= 2x" bounds the ratio to the baseline, "< 1%" or
// "<= 0.2/s" the figure's own median; "-" is none.
struct Goal {
  bool set = false, ratio = false, strict = false;
  double bound = 0;
};

Goal parseGoal(const char* text) {
  Goal goal;
  std::size_t at = 0;
  if (std::strncmp(text, "<=", 2) == 0) {
    at = 2;
  } else if (text[0] == '<') {
    at = 1;
    goal.strict = true;
  } else {
    return goal;
  }
  char* end = nullptr;
  goal.bound = std::strtod(text + at, &end);
  if (end == text + at) return goal;
  while (*end == ' ') ++end;
  goal.set = true;
  goal.ratio = *end == 'x';
  return goal;
}

// The goals checked so far, and the figures that missed theirs.
int gGoals = 0;
std::vector<std::string> gMissed;

// One figure: the median of its runs and their range (min..max), beside the baseline's, the
// ratio, and its goal, said plainly when it is missed.
void line(const char* figure, const std::vector<double>& values, const char* unit, const char* baseline,
          const std::vector<double>& bases, const char* goal) {
  const double value = median(values), base = median(bases);
  char ratio[16] = "     -";
  if (base > 0) std::snprintf(ratio, sizeof ratio, "%6.2fx", value / base);
  std::string verdict;
  const Goal g = parseGoal(goal);
  if (g.set) {
    ++gGoals;
    // A ratio to a baseline that measured nothing cannot be met.
    const double measured = g.ratio ? (base > 0 ? value / base : NAN) : value;
    const bool met = g.strict ? measured < g.bound : measured <= g.bound;
    verdict = met ? "  met" : "  MISSED";
    if (!met) gMissed.push_back(std::string(figure) + " (goal " + goal + ")");
  }
  std::printf("%-52s %9.3f %-3s %-19s | %-44s %9.3f %-3s %-19s | ratio %s  (goal %s)%s\n", figure, value, unit,
              spread(values).c_str(), baseline, base, unit, spread(bases).c_str(), ratio, goal, verdict.c_str());
  std::fflush(stdout);
}

void line(const char* figure, double value, const char* unit, const char* baseline, double base, const char* goal) {
  line(figure, std::vector<double>{value}, unit, baseline, std::vector<double>{base}, goal);
}

// The end of the report: how many goals were met; with --strict a missed one fails the run.
int summary(bool strict) {
  std::printf("\n%d goals, %zu MISSED\n", gGoals, gMissed.size());
  for (const auto& missed : gMissed) std::printf("  MISSED: %s\n", missed.c_str());
  return strict && !gMissed.empty() ? 1 : 0;
}

std::vector<double> scaled(std::vector<double> v, double k) {
  for (double& x : v) x *= k;
  return v;
}

// ---- in-process frames

void step() { eng::Director::getInstance()->mainLoopStep(1.f / 60, false); }

// Where the frames are drawn: headless (null), or in a real window on this X display, where
// each frame also reads the window's events and is presented, as the loop does it.
const char* gFrameWindow = nullptr;

void startFrames(int width, int height) {
  if (!gFrameWindow) {
    startEngine(kThemeDir, width, height);
  } else if (!startEngineInWindow(kThemeDir, gFrameWindow, width, height)) {
    std::fprintf(stderr, "bench: no window on %s for the frame figures\n", gFrameWindow);
    std::exit(1);
  }
}

// Caches as the program's own frames find them: a whole lock frame is drawn when the clock's
// minute turns, the screen is exposed or resized, and in between the caches have served the
// compositor, the scan-out and other programs. A read of more memory than the last-level cache
// holds stands for that, before each frame, untimed (a read, not a write: written lines would
// still be going back to memory while the frame is drawn).
enum class Caches { Warm, Cold };

std::vector<unsigned long>& evictionBuffer() {
  static std::vector<unsigned long> away;
  return away;
}

void evictCaches() {
  std::vector<unsigned long>& away = evictionBuffer();
  if (away.empty()) away.assign((96u << 20) / sizeof(unsigned long), 1);
  unsigned long sum = 0;
  for (std::size_t i = 0; i < away.size(); i += 8) sum += away[i];  // a cache line at a time
  benchmark::DoNotOptimize(sum);
}

// Median cost of one frame: frame() then the drawing of the whole scene (or, as the loop
// draws, of what changed). Frames after one another find the caches warm with the last one's
// pixels, unless `caches` is Cold.
double frameCost(const std::function<void()>& frame, int count = 300, bool changedOnly = false,
                 Caches caches = Caches::Warm) {
  std::vector<double> times;
  eng::Director* director = eng::Director::getInstance();
  eng::DisplayView* window = director->getDisplayView()->isHeadless() ? nullptr : director->getDisplayView();
  for (int i = 0; i < count; ++i) {
    if (caches == Caches::Cold) evictCaches();
    auto t = Clock::now();
    if (window) window->pollEvents();
    frame();
    if (changedOnly) {
      director->renderChanged();
    } else {
      director->renderFrame();
    }
    // Shown: SDL returns once the X server has the frame's pixels.
    if (window) window->present(*director->getRenderer());
    times.push_back(seconds(t));
  }
  return median(times) * 1000;
}

// A frame figure and its baseline measured in turn, five times over, so that both see the
// machine as loaded at that moment: the median of each.
struct Paired {
  std::vector<double> values, bases;
};

Paired paired(const std::function<double()>& figure, const std::function<double()>& baseline, int rounds = 5) {
  Paired p;
  for (int i = 0; i < rounds; ++i) {
    p.bases.push_back(baseline());
    p.values.push_back(figure());
  }
  return p;
}

// The baseline of frames: one full-screen picture, drawn.
double pictureFrame(int width, int height, Caches caches = Caches::Warm) {
  startFrames(width, height);
  auto* bg = eng::Sprite::create("bg/bg_item1.jpg");
  bg->setPosition(360, 600);
  Util::reScaleBackgroung(bg);
  eng::Director::getInstance()->getRunningScene()->addChild(bg);
  double ms = frameCost(step, caches == Caches::Cold ? 60 : 300, false, caches);
  stopEngine();
  return ms;
}

double idleLockFrame(int width, int height, Caches caches = Caches::Warm) {
  startFrames(width, height);
  app::Application::getInstance()->switchScreen(HomeLockScreen::create());
  for (int i = 0; i < 60; ++i) step();
  double ms = frameCost(step, caches == Caches::Cold ? 60 : 300, false, caches);
  stopEngine();
  return ms;
}

// Five nodes joined, the finger circling: segments, bursts and the touch effect at full strength.
double drawingLockFrame(bool changedOnly = false) {
  startFrames(720, 1200);
  app::Application::getInstance()->switchScreen(HomeLockScreen::create());
  step();
  auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
  using Phase = eng::EventDispatcher::TouchPhase;
  dispatcher->dispatchTouch(Phase::BEGAN, 1, eng::Vec2(135, 800));
  for (eng::Vec2 p : {eng::Vec2(360, 800), eng::Vec2(585, 800), eng::Vec2(585, 575), eng::Vec2(585, 350)}) {
    dispatcher->dispatchTouch(Phase::MOVED, 1, p);
    step();
  }
  int t = 0;
  auto frame = [&]() {
    float a = 0.1f * float(t++);
    dispatcher->dispatchTouch(Phase::MOVED, 1, eng::Vec2(360 + 60 * std::cos(a), 450 + 60 * std::sin(a)));
    step();
  };
  for (int i = 0; i < 300; ++i) frame();  // the touch effect fills up, the bursts play out
  double ms = frameCost(frame, 300, changedOnly);
  stopEngine();
  return ms;
}

// ---- the Noel grid

// The pictures the grid's first frame shows: its header, the OK button and tick sheet, and the
// twelve cells of its first four rows.
std::vector<std::string> noelFirstPictures() {
  using namespace ResIds;
  std::vector<std::string> pictures = {Res::getImgNoel(0),
                                       Res::getImgNoel(1),
                                       Res::getImg(kImgThemeNoel),
                                       Res::getImg(kImgBack),
                                       Res::getImg(kImgBackSelected),
                                       Res::getImg(kImgBgCircle),
                                       Res::getImg(kImgBgTick),
                                       Res::getImg(kImgBgFrameTick)};
  for (int i = 0; i < 12; ++i) pictures.push_back(Res::getImgNoel(2 + i));
  return pictures;
}

struct FirstFrame {
  std::vector<double> ms, decodeMs;
  std::size_t decoded = 0, baselinePictures = 0;
};

// From opening the grid on an empty picture cache to the end of its first drawn frame, beside
// decoding the pictures of that frame alone; medians of paired runs.
FirstFrame noelFirstFrame() {
  std::vector<double> frames, decodes;
  FirstFrame result;
  for (int i = 0; i < 9; ++i) {
    startEngine(kThemeDir, 720, 1200);
    auto* cache = eng::TextureCache::getInstance();
    const std::vector<std::string> pictures = noelFirstPictures();
    auto t = Clock::now();
    for (const auto& p : pictures) benchmark::DoNotOptimize(cache->addImage(p));
    decodes.push_back(seconds(t));
    cache->removeAllTextures();
    t = Clock::now();
    app::Application::getInstance()->switchScreen(ListItemScreen::create(ListItemScreen::kThemeNoel));
    step();
    eng::Director::getInstance()->renderFrame();
    frames.push_back(seconds(t));
    result.decoded = cache->size();
    result.baselinePictures = pictures.size();
    stopEngine();
  }
  result.ms = scaled(frames, 1000);
  result.decodeMs = scaled(decodes, 1000);
  return result;
}

// A frame of the grid while flings carry it up and down through its forty cells: each fling is
// six quick moves of 60 points; when the content comes to rest the next goes the other way.
// `rest`: a frame of the same grid at rest, drawn all the same. `changedOnly`: the fling's
// frames drawn as the loop draws them, only what changed.
double noelFlingFrame(double& rest, bool changedOnly = false) {
  startFrames(720, 1200);
  auto* screen = ListItemScreen::create(ListItemScreen::kThemeNoel);
  eng::RefPtr<ListItemScreen> keep(screen);
  app::Application::getInstance()->switchScreen(screen);
  for (int i = 0; i < 10; ++i) step();
  auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
  using Phase = eng::EventDispatcher::TouchPhase;
  float direction = 1, y = 0;
  int moves = -1;  // -1: no finger down
  auto frame = [&]() {
    MultiColumnTableView* grid = screen->tableView();
    if (moves < 0 && grid && !grid->isMoving()) {
      y = direction > 0 ? 300 : 900;
      dispatcher->dispatchTouch(Phase::BEGAN, 1, eng::Vec2(360, y));
      moves = 0;
    } else if (moves >= 0) {
      y += 60 * direction;
      dispatcher->dispatchTouch(++moves < 6 ? Phase::MOVED : Phase::ENDED, 1, eng::Vec2(360, y));
      if (moves == 6) {
        moves = -1;
        direction = -direction;
      }
    }
    step();
  };
  for (int i = 0; i < 120; ++i) frame();  // every cell has been shown once
  const unsigned long decodes = eng::TextureCache::getInstance()->decodeCount();
  const double ms = frameCost(frame, 600, changedOnly);
  // Reused cells take their pictures from the cache.
  if (eng::TextureCache::getInstance()->decodeCount() != decodes)
    std::printf("  (the fling decoded %lu pictures)\n", eng::TextureCache::getInstance()->decodeCount() - decodes);
  for (int i = 0; i < 300; ++i) step();  // the last fling comes to rest
  rest = frameCost(step);
  stopEngine();
  return ms;
}

// ---- the real program

void seed(const std::string& dir, const std::vector<std::string>& items, const std::string& background) {
  std::filesystem::create_directories(dir);
  eng::UserDefault::destroyInstance();
  eng::FileUtils::getInstance()->setWritablePath(dir);
  auto* store = eng::UserDefault::getInstance();
  store->setBoolForKey("LockActive", true);
  store->setIntegerForKey("KeyStyleLock", 0);
  store->setBoolForKey("KeyFirstUsing", false);
  // A pattern stored in its earlier form: the lock waits for it, still.
  store->setIntegerForKey("KeyPosLock0", 1);
  store->setIntegerForKey("KeyPosLock1", 5);
  for (int i = 0; i < 9; ++i)
    store->setStringForKey(("KeyItemLock" + std::to_string(i)).c_str(), i < int(items.size()) ? items[i] : "");
  store->setStringForKey("KeyBackground", background);
  store->flush();
  eng::UserDefault::destroyInstance();
}

// Started with posix_spawn, not fork: copying this large process's page tables is no part
// of the program's start.
pid_t spawn(const std::vector<std::string>& args, const std::string& errors, const char* display) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("SDL_AUDIODRIVER=", 0) != 0 && (!display || entry.rfind("DISPLAY=", 0) != 0)) env.push_back(entry);
  }
  env.push_back("SDL_AUDIODRIVER=dummy");
  if (display) env.push_back(std::string("DISPLAY=") + display);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t child = -1;
  const int failed = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) {
    std::fprintf(stderr, "bench: cannot start %s: %s\n", argv[0], std::strerror(failed));
    std::exit(1);
  }
  return child;
}

// A number of the program's --stats line ("name=" given with its equals sign); 0 without it.
long long statsValue(const std::string& errors, const std::string& name) {
  std::ifstream in(errors);
  for (std::string l; std::getline(in, l);) {
    auto at = l.find(name);
    if (at != std::string::npos) return std::stoll(l.substr(at + name.size()));
  }
  return 0;
}

struct Run {
  double seconds = 0;
  long peakKb = 0;
};

// Exec to the lock screen's first frame at 720 x 1200, headless (drawn), or in a window on
// display (presented), as the program reports the time on the steady clock this process
// shares; its exit afterwards (the script quits) is no part of it.
Run lockToFirstFrame(const std::string& dir, const char* display = nullptr) {
  const std::string script = dir + "/first-frame.txt", errors = dir + "/stats.txt";
  std::ofstream(script) << "wait 0.01\nquit\n";
  std::vector<std::string> args = {VELMORA_BINARY, "lock", "--size",   "720x1200", "--stats",
                                   "--data-dir",   dir,    "--script", script};
  if (!display) {
    args.push_back("--headless");
    args.push_back("--draw-every-frame");
  }
  auto t = Clock::now();
  pid_t child = spawn(args, errors, display);
  int status = 0;
  waitpid(child, &status, 0);
  const long long shown = statsValue(errors, "first_frame_steady_ns=");
  if (shown == 0) std::printf("  (%s showed no frame: its exit is counted instead)\n", dir.c_str());
  const double s =
      shown == 0
          ? seconds(t)
          : double(shown - std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count()) * 1e-9;
  return {s, long(statsValue(errors, "peak_rss_kb="))};
}

// The same pictures decoded one after another by libjpeg-turbo and libpng alone, each at the
// size it is shown: the start's baseline.
double plainSerialDecode(const std::vector<std::pair<std::string, eng::Size>>& pictures) {
  auto* files = eng::FileUtils::getInstance();
  auto t = Clock::now();
  for (const auto& [p, cover] : pictures)
    benchmark::DoNotOptimize(plainDecode(files->fullPathForFilename(p), int(cover.width), int(cover.height)));
  return seconds(t);
}

// The lock's background covers the screen and keeps only the part of it that shows.
bool isBackground(const eng::Size& cover) { return cover == Util::backgroundCoverSize(); }

// The same pictures decoded one after another by the program's own decoder, as it keeps them.
double serialDecode(const std::vector<std::pair<std::string, eng::Size>>& pictures) {
  auto* cache = eng::TextureCache::getInstance();
  cache->removeAllTextures();
  auto t = Clock::now();
  for (const auto& [p, cover] : pictures)
    benchmark::DoNotOptimize(isBackground(cover) ? cache->addImageCutToCover(p, cover)
                                                 : cache->addImageToCover(p, cover));
  double s = seconds(t);
  eng::TextureCache::getInstance()->removeAllTextures();
  return s;
}

// What the lock screen decodes, each at the size it keeps: photos in discs only as large as the
// disc, everything else whole.
// The same, side by side on worker threads, as the lock screen preloads photos.
double parallelDecode(const std::vector<std::pair<std::string, eng::Size>>& pictures) {
  auto* cache = eng::TextureCache::getInstance();
  cache->removeAllTextures();
  std::vector<eng::TextureCache::Wanted> wanted;
  for (const auto& [p, cover] : pictures) wanted.push_back({p, cover, isBackground(cover)});
  auto t = Clock::now();
  cache->preload(wanted);
  cache->finishPreload();
  double s = seconds(t);
  cache->removeAllTextures();
  return s;
}

std::vector<std::pair<std::string, eng::Size>> lockPictures(const std::vector<std::string>& items,
                                                            const std::string& background, bool photos) {
  const float disc = float(Util::circleImageShortSide(NodeLock::discRadius()));
  const float item = float(Util::itemLockShortSide());
  std::vector<std::pair<std::string, eng::Size>> pictures;
  for (const auto& p : items) pictures.push_back({p, photos ? eng::Size(disc, disc) : eng::Size(item, item)});
  pictures.push_back({background, Util::backgroundCoverSize()});
  for (const char* p : {"bubble.png", "bongno.png", "arrow.png"}) pictures.push_back({p, eng::Size()});
  if (photos) pictures.push_back({"package.png", eng::Size()});
  return pictures;
}

// ---- a real window under a virtual display

// A display to open windows on: the one in DISPLAY when VELMORA_BENCH_USE_DISPLAY is set,
// otherwise a private virtual one.
struct Display {
  std::unique_ptr<testsupport::VirtualDisplay> server;
  std::string name;
  bool start() {
    if (std::getenv("DISPLAY") && std::getenv("VELMORA_BENCH_USE_DISPLAY")) {
      name = std::getenv("DISPLAY");
      return true;
    }
    // Large enough for a whole 720 x 1200 window.
    server = std::make_unique<testsupport::VirtualDisplay>("1280x1400x24");
    name = server->name();
    return server->started();
  }
};

long procTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string f;
  for (char c : all.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(f);
      f.clear();
    } else {
      f += c;
    }
  }
  // utime and stime are fields 14 and 15, the 12th and 13th after the name.
  return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : 0;
}

long procPeakKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string l; std::getline(in, l);)
    if (l.rfind("VmHWM:", 0) == 0) return std::stol(l.substr(6));
  return 0;
}

// Time on a processor of every thread of a process so far, in nanoseconds, thread by thread
// (the scheduler's own count: far finer than the 10 ms ticks of /proc/PID/stat).
std::map<std::string, double> procRunNs(pid_t pid) {
  std::map<std::string, double> run;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) run[task.path().filename().string()] = ns;
  }
  return run;
}

// The share of one core the threads took between two counts (a thread started meanwhile
// counts from its start; one that ended meanwhile is left out).
double cpuShare(const std::map<std::string, double>& before, const std::map<std::string, double>& after, double wall) {
  double ns = 0;
  for (const auto& [task, total] : after) {
    auto was = before.find(task);
    ns += total - (was == before.end() ? 0 : was->second);
  }
  return wall > 0 ? 100.0 * ns / 1e9 / wall : 0;
}

// Context switches of every thread of a process so far: each is a wake-up (a thread that
// slept and ran again) or a preemption.
long procSwitches(pid_t pid) {
  long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream in(task.path() / "status");
    for (std::string l; std::getline(in, l);)
      if (l.rfind("voluntary_ctxt_switches:", 0) == 0 || l.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::stol(l.substr(l.find(':') + 1));
  }
  return total;
}

struct WindowRun {
  double cpuPercent = 0, wakeUps = 0;  // wake-ups a second, all threads
  long peakKb = 0;
};

// A program left still in a window: the share of one core it takes and its wake-ups a second
// over `span` seconds, once `drive` (a shell command given the window as $w, run with the
// display's DISPLAY) has brought it to the screen measured and it has settled.
WindowRun stillProgram(const Display& display, const std::vector<std::string>& args, const std::string& errors,
                       const std::string& drive, double span) {
  pid_t child = spawn(args, errors, display.name.c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // started and shown
  if (!drive.empty()) {
    const std::string command =
        "DISPLAY=" + display.name + " sh -c 'for i in $(seq 50); do w=$(xdotool search --pid " + std::to_string(child) +
        " 2>/dev/null | tail -1); [ -n \"$w\" ] && break; sleep 0.1; done; " + drive + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::printf("  (the input driver failed: %s)\n", drive.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the screen opened and settled
  }
  const long ticks = procTicks(child), switches = procSwitches(child);
  const std::map<std::string, double> ran = procRunNs(child);
  auto t = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(span));
  const double wall = seconds(t);
  WindowRun run;
  const std::map<std::string, double> ranAfter = procRunNs(child);
  // Where the scheduler does not count (no schedstat), the processor ticks.
  run.cpuPercent = !ranAfter.empty() ? cpuShare(ran, ranAfter, wall)
                                     : 100.0 * double(procTicks(child) - ticks) / double(sysconf(_SC_CLK_TCK)) / wall;
  run.wakeUps = double(procSwitches(child) - switches) / wall;
  run.peakKb = procPeakKb(child);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return run;
}

WindowRun stillWindow(const Display& display, const std::string& mode, const std::string& dir, double span,
                      bool texture, const std::string& drive = "") {
  if (texture) setenv("VELMORA_PRESENT", "texture", 1);
  WindowRun run = stillProgram(display, {VELMORA_BINARY, mode, "--data-dir", dir, "--lang", "vi", "--size", "720x1200"},
                               dir + "/window-errors.txt", drive, span);
  unsetenv("VELMORA_PRESENT");
  return run;
}

int figures(bool strict) {
  // Windows open on a display of their own (or the one in DISPLAY, when asked for).
  Display display;
  const bool windows = display.start();
  if (!windows) std::printf("no display and no Xvfb: the window figures are left out\n");
  const char* on = windows ? display.name.c_str() : nullptr;
  std::printf("figure%47s value     | baseline%37s value     | ratio\n", "", "");
  // Frames, each figure measured in turn with its baseline.
  auto picture = [] { return pictureFrame(720, 1200); };
  auto idle = [] { return idleLockFrame(720, 1200); };
  Paired p = paired(idle, picture);
  line("idle lock frame 720x1200 (ms)", p.values, "ms", "full-screen picture frame", p.bases, "-");
  // The frames the loop draws while a finger moves: only what changed (the goals); beside them
  // the same frames drawn whole, for comparison.
  p = paired([] { return drawingLockFrame(true); }, idle);
  line("frame while drawing a pattern 720x1200 (ms)", p.values, "ms", "idle lock frame", p.bases, "<= 2x");
  p = paired([] { return drawingLockFrame(); }, idle);
  line("  the same, the whole frame drawn", p.values, "ms", "idle lock frame", p.bases, "-");
  p = paired(
      [] {
        double rest = 0;
        return noelFlingFrame(rest, true);
      },
      picture);
  line("frame of a fling through the Noel grid (ms)", p.values, "ms", "full-screen picture frame", p.bases, "<= 2x");
  std::vector<double> rests;
  p = paired(
      [&rests] {
        double rest = 0;
        const double ms = noelFlingFrame(rest);
        rests.push_back(rest);
        return ms;
      },
      picture);
  line("  the same, the whole frame drawn", p.values, "ms", "full-screen picture frame", p.bases, "-");
  line("  the same", p.values, "ms", "the grid at rest, drawn whole", rests, "-");
  // The same frames as a user gets them: in a real 720x1200 window, each frame's events read
  // and the frame presented (the present costs about as much as drawing a whole frame); the
  // baselines drawn whole and presented in the same window.
  if (on) {
    gFrameWindow = on;
    p = paired([] { return drawingLockFrame(true); }, idle);
    line("frame while drawing a pattern, window, presented", p.values, "ms", "idle lock frame, window, presented",
         p.bases, "<= 2x");
    p = paired(
        [] {
          double rest = 0;
          return noelFlingFrame(rest, true);
        },
        picture);
    line("frame of a fling, window, presented (ms)", p.values, "ms", "full-screen picture frame, window, presented",
         p.bases, "<= 2x");
    gFrameWindow = nullptr;
  }
  const FirstFrame first = noelFirstFrame();
  line("first frame of the Noel grid (ms)", first.ms, "ms", "decode of its visible pictures", first.decodeMs,
       "<= 1.5x");
  if (first.decoded != first.baselinePictures)
    std::printf("  (the first frame decoded %zu pictures, cells just below the view among them; the baseline %zu)\n",
                first.decoded, first.baselinePictures);
  // Frame cost by size, as the program's frames find the caches (cold); then frames drawn one
  // after another, warm, where the smaller frames and their pictures stay in the caches and the
  // larger do not; and the bare picture frame the same way.
  const int sizes[][2] = {{360, 600}, {720, 1200}, {1080, 1920}, {1440, 2400}};
  for (const auto& s : sizes) {
    if (s[0] == 360) continue;  // the baseline itself
    p = paired([&s] { return idleLockFrame(s[0], s[1], Caches::Cold); },
               [] { return idleLockFrame(360, 600, Caches::Cold); });
    const double pixels = double(s[0]) * s[1] / (360.0 * 600);
    char figure[96], goal[32];
    std::snprintf(figure, sizeof figure, "idle lock frame %dx%d, caches cold (%.0fx px)", s[0], s[1], pixels);
    std::snprintf(goal, sizeof goal, "<= %.0fx, linear", pixels);
    line(figure, p.values, "ms", "the same at 360x600", p.bases, goal);
  }
  std::vector<unsigned long>().swap(evictionBuffer());  // not carried into the start figures
  // A frame at each larger size beside the same at 360x600, drawn one after another.
  auto warmLines = [&sizes](const char* name, double (*frame)(int, int, Caches)) {
    for (const auto& s : sizes) {
      if (s[0] == 360) continue;
      const Paired w =
          paired([&] { return frame(s[0], s[1], Caches::Warm); }, [&] { return frame(360, 600, Caches::Warm); });
      char figure[96];
      std::snprintf(figure, sizeof figure, "  %s %dx%d, warm", name, s[0], s[1]);
      line(figure, w.values, "ms", "the same at 360x600", w.bases, "-");
    }
  };
  warmLines("idle lock frame", idleLockFrame);
  warmLines("full-screen picture frame", pictureFrame);
  // The lock's frame beside the bare frame of the same size: the drawing's own share, size by size.
  for (const auto& s : sizes) {
    p = paired([&s] { return idleLockFrame(s[0], s[1]); }, [&s] { return pictureFrame(s[0], s[1]); });
    char figure[96], base[96];
    std::snprintf(figure, sizeof figure, "  idle lock frame %dx%d", s[0], s[1]);
    std::snprintf(base, sizeof base, "full-screen picture frame %dx%d", s[0], s[1]);
    line(figure, p.values, "ms", base, p.bases, "-");
  }

  // Start and memory of the real program, paired runs, headless and in a window at the same
  // size; the baseline a plain decode of the same pictures.
  seed(kThemeDir, themeItems(), "bg/bg_item1.jpg");
  std::vector<std::string> photos;
  for (int i = 0; i < 9; ++i) photos.push_back(cameraPhoto(kPhotoDir, i));
  const std::string photoBg = cameraPhoto(kPhotoDir, 9);
  seed(kPhotoDir, photos, photoBg);
  startEngine(kThemeDir, 720, 1200);
  const auto themePictures = lockPictures(themeItems(), "bg/bg_item1.jpg", false);
  const auto photoPictures = lockPictures(photos, photoBg, true);
  std::vector<double> themeExec, themeWindow, themePlain, themeOwn, photoExec, photoWindow, photoPlain, photoParallel;
  std::vector<double> themePeak, themeWindowPeak, photoPeak, photoWindowPeak;
  // One start of the lock over dir, headless and (when a display is on) in a window: the time
  // to its first frame and its peak memory in MB.
  auto startLock = [on](const std::string& dir, std::vector<double>& exec, std::vector<double>& peak,
                        std::vector<double>& window, std::vector<double>& windowPeak) {
    Run t = lockToFirstFrame(dir);
    exec.push_back(t.seconds);
    peak.push_back(t.peakKb / 1024.0);
    if (!on) return;
    t = lockToFirstFrame(dir, on);
    window.push_back(t.seconds);
    windowPeak.push_back(t.peakKb / 1024.0);
  };
  for (int i = 0; i < 7; ++i) {
    themePlain.push_back(plainSerialDecode(themePictures));
    themeOwn.push_back(serialDecode(themePictures));
    startLock(kThemeDir, themeExec, themePeak, themeWindow, themeWindowPeak);
    photoPlain.push_back(plainSerialDecode(photoPictures));
    photoParallel.push_back(parallelDecode(photoPictures));
    startLock(kPhotoDir, photoExec, photoPeak, photoWindow, photoWindowPeak);
  }
  stopEngine();
  const char* plainTheme = "plain serial decode of those pictures";
  line("exec to first lock frame, theme pictures (ms)", scaled(themeExec, 1000), "ms", plainTheme,
       scaled(themePlain, 1000), "<= 1.5x");
  line("  the same", scaled(themeExec, 1000), "ms", "the program's own serial decode", scaled(themeOwn, 1000), "-");
  if (on)
    line("  the same in a 720x1200 window, presented (ms)", scaled(themeWindow, 1000), "ms", plainTheme,
         scaled(themePlain, 1000), "<= 1.5x");
  line("exec to first lock frame, 12-MP photos (ms)", scaled(photoExec, 1000), "ms", plainTheme,
       scaled(photoPlain, 1000), "<= 1.5x");
  if (on)
    line("  the same in a 720x1200 window, presented (ms)", scaled(photoWindow, 1000), "ms", plainTheme,
         scaled(photoPlain, 1000), "<= 1.5x");
  line("  the same headless", scaled(photoExec, 1000), "ms", "parallel decode of those pictures",
       scaled(photoParallel, 1000), "-");
  line("peak memory headless, 12-MP photos (MB)", photoPeak, "MB", "peak memory headless, theme pictures", themePeak,
       "<= 1.1x");
  if (!on) return summary(strict);
  line("peak memory in a 720x1200 window, theme pictures (MB)", themeWindowPeak, "MB", "the same headless at 720x1200",
       themePeak, "<= 1.15x");
  line("peak memory in a 720x1200 window, 12-MP photos (MB)", photoWindowPeak, "MB", "the same headless at 720x1200",
       photoPeak, "<= 1.15x");

  // Still screens in a window: CPU and wake-ups a second (every thread's), three runs each,
  // beside a plain X clock (a picture and a clock, redrawn once a minute).
  const std::string phoneDir = kDataDir + "/phone";
  seed(phoneDir, themeItems(), "bg/bg_item1.jpg");
  eng::UserDefault::destroyInstance();
  eng::FileUtils::getInstance()->setWritablePath(phoneDir);
  eng::UserDefault::getInstance()->setIntegerForKey("KeyStyleLock", 1);
  eng::UserDefault::getInstance()->flush();
  eng::UserDefault::destroyInstance();
  std::filesystem::remove_all(kMenuDir);
  std::filesystem::create_directories(kMenuDir);
  // Window pixels of design points at 720 x 1200.
  auto click = [](int x, int y) {
    return "xdotool mousemove --window $w " + std::to_string(x) + " " + std::to_string(1200 - y) +
           " click 1; sleep 1.2; ";
  };
  // Screens with an animation (the slide hint, the swinging arrow) wake at its rate: their goal
  // is the CPU alone.
  struct Still {
    const char* name;
    std::string mode, dir, drive;
    const char* wakeGoal;
  };
  const std::vector<Still> stills = {
      {"still pattern lock", "lock", kThemeDir, "", "<= 0.2/s"},
      {"phone lock's clock page (slide hint)", "lock", phoneDir, "", "-"},
      {"menu", "settings", kMenuDir, "", "<= 1/s"},
      {"theme list", "settings", kMenuDir, click(360, 645), "<= 1/s"},
      {"Noel grid", "settings", kMenuDir, click(360, 645) + click(360, 875), "<= 1/s"},
      {"background setup (the arrow swings)", "settings", kMenuDir, click(360, 515), "-"},
  };
  const double span = 6;
  std::vector<double> clockWake, clockCpu;
  const bool haveClock = std::system("command -v xclock >/dev/null 2>&1") == 0;
  for (int i = 0; haveClock && i < 3; ++i) {
    const WindowRun run =
        stillProgram(display, {"/usr/bin/xclock", "-update", "60"}, kDataDir + "/xclock.txt", "", span);
    clockWake.push_back(run.wakeUps);
    clockCpu.push_back(run.cpuPercent);
  }
  for (const Still& still : stills) {
    std::vector<double> wake, cpu;
    for (int i = 0; i < 3; ++i) {
      const WindowRun run = stillWindow(display, still.mode, still.dir, span, false, still.drive);
      wake.push_back(run.wakeUps);
      cpu.push_back(run.cpuPercent);
    }
    char figure[96];
    std::snprintf(figure, sizeof figure, "%s, wake-ups/s", still.name);
    line(figure, wake, "/s", "xclock, a plain clock", clockWake, still.wakeGoal);
    line("  the same, CPU (% of a core)", cpu, "%", "xclock, a plain clock", clockCpu, "< 1%");
  }
  const WindowRun lockTexture = stillWindow(display, "lock", kThemeDir, span, true);
  line("still pattern lock through an SDL texture, CPU", lockTexture.cpuPercent, "%", "xclock, a plain clock",
       median(clockCpu), "-");
  line("  the same, peak memory (MB)", lockTexture.peakKb / 1024.0, "MB", "the lock headless at 720x1200",
       median(themePeak), "-");
  return summary(strict);
}

}  // namespace

int main(int argc, char** argv) {
  bool benchmarks = false, strict = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark", 11) == 0) {
      benchmarks = true;
    } else if (std::strcmp(argv[i], "--strict") == 0) {
      strict = true;
    } else {
      std::fprintf(stderr,
                   "usage: velmora_bench [--strict | --benchmark_...]\n"
                   "  --strict  exit 1 when a figure misses its goal\n");
      return 1;
    }
  }
  if (!benchmarks) return figures(strict);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
