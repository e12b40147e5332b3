/*
 * Gives each test a headless engine with its own temporary folder and lets it drive time and input
 * by hand. SetUp resets the process-wide state before it sets the paths, the view and the first
 * scene; TearDown resets it again and then deletes the folder. Time moves through frame(), which
 * step() and tap() repeat, while touches and keys go straight to the director's event dispatcher.
 */
#include "tests/support/EngineFixture.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/image/TextureCache.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/HostCalls.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/HeadlessView.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"

namespace testsupport {

std::string EngineFixture::sourceDir() {
  std::string data = VELMORA_TEST_DATA;  // <source>/tests/data
  // The first parent_path drops "data" and the second "tests", which leaves the source folder.
  return std::filesystem::path(data).parent_path().parent_path().string();
}

std::string EngineFixture::resourceRoot() { return sourceDir() + "/resources/"; }

void EngineFixture::resetEngineState() {
  // What a fresh process has, taken once before any test could change it.
  static const int kMaxTextureSide = eng::TextureCache::getInstance()->getMaxTextureSide();
  // A function-local static is set on the first call only, so later resets restore the values
  // found then and not those a test has set.
  static const eng::LogLevel kLogThreshold = eng::logThreshold();
  static const int kBusyTimeout = eng::UserDefault::getBusyTimeout();
  eng::Director::reset();
  eng::HttpClient::destroyInstance();
  eng::UserDefault::destroyInstance();
  eng::UserDefault::setBusyTimeout(kBusyTimeout);
  eng::UserDefault::setRepairs(true);
  auto* pictures = eng::TextureCache::getInstance();
  pictures->finishPreload();
  pictures->removeAllTextures();
  pictures->setMaxTextureSide(kMaxTextureSide);
  pictures->setBeforeWait({});
  eng::HostCalls::getInstance()->unregisterAll();
  eng::Device::clearLanguageOverride();
  eng::WallClock::unfix();
  eng::setLogSink(nullptr);
  eng::setLogThreshold(kLogThreshold);
}

void EngineFixture::SetUp() {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/velmora-test-XXXXXX";
  char* dir = mkdtemp(pattern);
  ASSERT_NE(dir, nullptr);
  mTempDir = dir;
  resetEngineState();
  auto* files = eng::FileUtils::getInstance();
  files->setResourceRoot(resourceRoot());
  files->setWritablePath(mTempDir);
  auto* view = eng::HeadlessView::create(720, 1200);
  // The design size equals the view size, so touch coordinates and scene coordinates share one
  // scale.
  view->setDesignResolutionSize(720, 1200, eng::ResolutionPolicy::EXACT_FIT);
  director()->setDisplayView(view);
  director()->runWithScene(eng::Scene::create());
}

void EngineFixture::TearDown() {
  // The reset comes first, so the engine's singletons are dropped while the folder still exists.
  resetEngineState();
  std::error_code ec;
  // With an error code the removal reports a failure there instead of throwing out of the
  // teardown.
  std::filesystem::remove_all(mTempDir, ec);
}

void EngineFixture::runScene(eng::Scene* scene) { director()->runWithScene(scene); }

void EngineFixture::frame(float dt) { director()->mainLoopStep(dt, false); }

void EngineFixture::step(float seconds, float dt) {
  // Adding 0.5 rounds to the nearest frame count: 0.5 s at 1/60 gives 30 frames. A time of 0 still
  // runs one.
  int frames = std::max(1, int(seconds / dt + 0.5f));
  for (int i = 0; i < frames; ++i) frame(dt);
}

void EngineFixture::touch(eng::EventDispatcher::TouchPhase phase, float x, float y, int id) {
  director()->getEventDispatcher()->dispatchTouch(phase, id, eng::Vec2(x, y));
}

void EngineFixture::tap(float x, float y) {
  touch(eng::EventDispatcher::TouchPhase::BEGAN, x, y);
  // The frame lets the scene run once with the finger down before the release arrives.
  frame();
  touch(eng::EventDispatcher::TouchPhase::ENDED, x, y);
  frame();
}

void EngineFixture::key(eng::KeyCode code) {
  // Press and release follow each other with no frame between or after them, so a test that waits
  // for scheduled work must run frames itself.
  director()->getEventDispatcher()->dispatchKey(code, true);
  director()->getEventDispatcher()->dispatchKey(code, false);
}

}  // namespace testsupport
