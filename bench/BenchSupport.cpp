/*
 * Brings the engine up on a chosen data folder and takes it down again, so that one process can
 * measure many independent runs. Both start functions take the same path: drop the singletons'
 * state, attach a headless view or a window, then run the application scene. A caller pairs each
 * successful start with stopEngine. The picture helpers only build names or files and need no
 * running engine.
 */
#include "bench/BenchSupport.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/Application.h"
#include "engine/base/FileUtils.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/platform/WindowView.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/HeadlessView.h"
#include "engine/storage/UserDefault.h"
#include "store/Res.h"

namespace {
void freshEngine(const std::string& dataDir) {
  eng::Director::reset();
  app::Application::resetInstanceForTests();
  eng::UserDefault::destroyInstance();
  eng::TextureCache::getInstance()->removeAllTextures();
  auto* files = eng::FileUtils::getInstance();
  files->setResourceRoot(std::string(VELMORA_SOURCE_DIR) + "/resources/");
  files->setWritablePath(dataDir);
}

// EXACT_FIT scales each axis on its own: at 1080 x 1920 output, x grows 1.5 times and y 1.6 times.
void showOn(eng::DisplayView* view) {
  view->setDesignResolutionSize(720, 1200, eng::ResolutionPolicy::EXACT_FIT);
  eng::Director::getInstance()->setDisplayView(view);
}

void runApplication() {
  eng::Director::getInstance()->runWithScene(app::Application::getInstance());
  Res::initRes(1);
}
}  // namespace

void startEngine(const std::string& dataDir, int width, int height) {
  freshEngine(dataDir);
  showOn(eng::HeadlessView::create(float(width), float(height)));
  runApplication();
}

bool startEngineInWindow(const std::string& dataDir, const std::string& display, int width, int height) {
  freshEngine(dataDir);
  // Set before the window opens, since SDL reads DISPLAY when its X11 video starts; the value
  // stays set for the whole process afterwards.
  setenv("DISPLAY", display.c_str(), 1);
  eng::WindowView* window = eng::WindowView::create("velmora bench", width, height);
  showOn(window);
  if (!window->open()) {
    std::fprintf(stderr, "bench: %s\n", window->openError().c_str());
    eng::Director::reset();
    return false;
  }
  runApplication();
  return true;
}

void stopEngine() {
  eng::Director::reset();
  app::Application::resetInstanceForTests();
  eng::UserDefault::destroyInstance();
  eng::TextureCache::getInstance()->removeAllTextures();
}

std::vector<std::string> themeItems() {
  std::vector<std::string> items;
  for (int i = 1; i <= 9; ++i) items.push_back("noel/noel_icon" + std::to_string(i) + ".png");
  return items;
}

std::string cameraPhoto(const std::string& dataDir, int i) {
  const std::string dir = dataDir + "/DesiredSubfolderName";
  const std::string path = dir + "/camera" + std::to_string(i) + ".jpg";
  // An existing file is returned as it is, so a change to the pixels below shows only once the old
  // files are deleted.
  if (std::filesystem::exists(path)) return path;
  std::filesystem::create_directories(dir);
  // 4000 x 3000 with detail everywhere, so that it compresses like a real photo.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4000, 3000, 24, SDL_PIXELFORMAT_RGB24);
  auto* px = static_cast<unsigned char*>(s->pixels);
  // Seeded by i alone, so each picture differs from the others yet comes out the same on every
  // run.
  unsigned seed = 1234 + i;
  for (int y = 0; y < 3000; ++y) {
    for (int x = 0; x < 4000; ++x) {
      seed = seed * 1103515245 + 12345;
      // Five bits of the generator's state: noise from 0 to 31.
      unsigned char noise = (seed >> 16) & 31;
      unsigned char* p = px + y * s->pitch + x * 3;
      // The sum wraps at 256: x = 3999, i = 1 and noise 31 give 254 + 31 + 20 = 305, stored as 49.
      p[0] = (unsigned char)((x * 255 / 4000 + noise + i * 20) & 255);
      p[1] = (unsigned char)((y * 255 / 3000 + noise) & 255);
      p[2] = (unsigned char)(((x + y) / 30 + noise) & 255);
    }
  }
  IMG_SaveJPG(s, path.c_str(), 90);
  SDL_FreeSurface(s);
  return path;
}
