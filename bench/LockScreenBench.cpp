// The pattern lock screen: start to first frame and the cost of a frame while a pattern is
// drawn, each beside a baseline measured in the same run (decoding the same pictures alone;
// drawing a bare frame). Then the same start with 12-megapixel camera photos on all nine
// nodes and as the background, with its peak memory.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Application.h"
#include "bench/BenchSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/storage/UserDefault.h"
#include "lock/HomeLockScreen.h"
#include "store/Res.h"

namespace {

const std::string kDataDir = "/tmp/velmora-bench";

void setItems(const std::vector<std::string>& items, const std::string& background) {
  std::filesystem::create_directories(kDataDir);
  eng::FileUtils::getInstance()->setWritablePath(kDataDir);
  auto* store = eng::UserDefault::getInstance();
  for (int i = 0; i < 9; ++i)
    store->setStringForKey(("KeyItemLock" + std::to_string(i)).c_str(), i < int(items.size()) ? items[i] : "");
  store->setStringForKey("KeyBackground", background);
  store->flush();
  eng::UserDefault::destroyInstance();
}

// One cold start: the screen built and its first frame drawn, with no picture decoded yet.
void coldStart() {
  startEngine(kDataDir);
  app::Application::getInstance()->switchScreen(HomeLockScreen::create());
  eng::Director::getInstance()->mainLoopStep(1.f / 60, false);
  eng::Director::getInstance()->renderFrame();
}

// A still lock frame drawn whole, at an output size: the cost should follow the pixels.
void BM_PatternLockIdleFrame(benchmark::State& state) {
  setItems(themeItems(), "bg/bg_item1.jpg");
  startEngine(kDataDir, int(state.range(0)), int(state.range(1)));
  app::Application::getInstance()->switchScreen(HomeLockScreen::create());
  for (int i = 0; i < 60; ++i) eng::Director::getInstance()->mainLoopStep(1.f / 60, false);
  for (auto _ : state) eng::Director::getInstance()->renderFrame();
  stopEngine();
}
BENCHMARK(BM_PatternLockIdleFrame)->Args({360, 600})->Args({1440, 2400})->Unit(benchmark::kMillisecond);

void BM_DecodeLockPicturesAlone(benchmark::State& state) {
  setItems(themeItems(), "bg/bg_item1.jpg");
  startEngine(kDataDir);
  std::vector<std::string> pictures = themeItems();
  pictures.push_back("bg/bg_item1.jpg");
  pictures.push_back("bubble.png");
  pictures.push_back("bongno.png");
  pictures.push_back("arrow.png");
  for (auto _ : state) {
    eng::TextureCache::getInstance()->removeAllTextures();
    for (const auto& p : pictures) benchmark::DoNotOptimize(eng::TextureCache::getInstance()->addImage(p));
  }
  stopEngine();
}
BENCHMARK(BM_DecodeLockPicturesAlone)->Unit(benchmark::kMillisecond);

void BM_PatternLockStartToFirstFrame(benchmark::State& state) {
  setItems(themeItems(), "bg/bg_item1.jpg");
  for (auto _ : state) {
    eng::TextureCache::getInstance()->removeAllTextures();
    coldStart();
  }
  stopEngine();
}
BENCHMARK(BM_PatternLockStartToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BareFrameBaseline(benchmark::State& state) {
  startEngine(kDataDir);
  for (auto _ : state) eng::Director::getInstance()->renderFrame();
  stopEngine();
}
BENCHMARK(BM_BareFrameBaseline)->Unit(benchmark::kMillisecond);

void BM_PatternLockFrameWhileDrawing(benchmark::State& state) {
  setItems(themeItems(), "bg/bg_item1.jpg");
  coldStart();
  auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
  using Phase = eng::EventDispatcher::TouchPhase;
  // Five nodes joined, the finger circling over the grid: lines, bursts and the touch effect.
  dispatcher->dispatchTouch(Phase::BEGAN, 1, eng::Vec2(135, 800));
  for (eng::Vec2 p : {eng::Vec2(360, 800), eng::Vec2(585, 800), eng::Vec2(585, 575), eng::Vec2(585, 350)}) {
    dispatcher->dispatchTouch(Phase::MOVED, 1, p);
    eng::Director::getInstance()->mainLoopStep(1.f / 60, false);
  }
  // Steady state: the touch effect full (its particles live about 4 s), the bursts played out.
  for (int i = 0; i < 300; ++i) eng::Director::getInstance()->mainLoopStep(1.f / 60, false);
  int t = 0;
  for (auto _ : state) {
    float a = 0.1f * float(t++);
    dispatcher->dispatchTouch(Phase::MOVED, 1, eng::Vec2(360 + 60 * std::cos(a), 450 + 60 * std::sin(a)));
    eng::Director::getInstance()->mainLoopStep(1.f / 60, false);
    eng::Director::getInstance()->renderFrame();
  }
  stopEngine();
}
BENCHMARK(BM_PatternLockFrameWhileDrawing)->Unit(benchmark::kMillisecond);

// ---- camera photos

// The real program, started afresh as the phone starts its lock screen: from exec to the end
// of its first frame (the script draws one and quits), with the peak memory of that process.
struct ProgramRun {
  double seconds = 0;
  long peakKb = 0;
};

ProgramRun runLockProgram() {
  const std::string script = kDataDir + "/first-frame.txt";
  {
    std::ofstream out(script);
    out << "wait 0.02\nquit\n";  // one frame, drawn
  }
  const std::string errors = kDataDir + "/stats.txt";
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 1);
    dup2(err, 2);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(VELMORA_BINARY, VELMORA_BINARY, "lock", "--headless", "--draw-every-frame", "--stats", "--data-dir",
          kDataDir.c_str(), "--script", script.c_str(), (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ProgramRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The program's own peak (its memory after exec, not the fork's copy of ours).
  std::ifstream in(errors);
  for (std::string line; std::getline(in, line);) {
    auto at = line.find("peak_rss_kb=");
    if (at != std::string::npos) run.peakKb = std::stol(line.substr(at + 12));
  }
  return run;
}

void lockProgramStart(benchmark::State& state, const std::vector<std::string>& items, const std::string& bg) {
  setItems(items, bg);
  auto* store = eng::UserDefault::getInstance();
  store->setBoolForKey("LockActive", true);
  store->setIntegerForKey("KeyStyleLock", 0);
  store->flush();
  eng::UserDefault::destroyInstance();
  long peak = 0;
  for (auto _ : state) {
    ProgramRun run = runLockProgram();
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakKb);
  }
  state.counters["peak_rss_MB"] = double(peak) / 1024;
}

void BM_LockProgramStartWith12MpPhotos(benchmark::State& state) {
  std::vector<std::string> photos;
  for (int i = 0; i < 9; ++i) photos.push_back(cameraPhoto(kDataDir, i));
  lockProgramStart(state, photos, cameraPhoto(kDataDir, 9));
}
BENCHMARK(BM_LockProgramStartWith12MpPhotos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same start with the theme pictures, for comparison.
void BM_LockProgramStartWithThemePictures(benchmark::State& state) {
  lockProgramStart(state, themeItems(), "bg/bg_item1.jpg");
}
BENCHMARK(BM_LockProgramStartWithThemePictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
