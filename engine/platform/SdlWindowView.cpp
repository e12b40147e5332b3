#include "engine/platform/SdlWindowView.h"

#include <cairo.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/SdlLibrary.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Renderer.h"

namespace eng {

namespace {
void fail(std::string* error, const std::string& why) {
  if (error)
    *error = why;
  else
    logWarning("%s", why.c_str());
}

// SDL falls back to a video driver that shows nothing when there is no display; a window
// nobody sees is no window. Asked for by name (SDL_VIDEODRIVER) it is what the caller wants.
bool invisibleDriver() {
  const char* driver = sdl().SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!driver || (asked && *asked)) return false;
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Wayland's client library finds its socket under XDG_RUNTIME_DIR (unless WAYLAND_DISPLAY is
// a path) and says "XDG_RUNTIME_DIR is invalid or not set" on standard error when it is not
// there. Without it no Wayland display can be reached: SDL is then not sent to try one, so
// the line does not reach a user of X, nor one without a display (who is told that instead).
void skipUnreachableWayland() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && wayland[0] == '/') return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return;
  sdl().SDL_SetHint("SDL_VIDEODRIVER", "x11");
}

// Loads SDL2 (and the fifty libraries it brings) and starts its video: "" when a display can
// show windows, otherwise why not. Run beside the start of the program, which needs neither.
std::string loadAndStartVideo() {
  if (!sdl().loaded) return "cannot open a window: SDL2 cannot be opened";
  skipUnreachableWayland();
  if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const char* display = std::getenv("DISPLAY");
    return std::string("cannot open a window: ") + (display && *display ? sdl().SDL_GetError() : "no display");
  }
  if (invisibleDriver()) {
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return "cannot open a window: no display";
  }
  return "";
}

}  // namespace

// An environment variable set for the time SDL's video starts, then given back its value.
class SdlWindowView::VideoStartSetting {
 public:
  VideoStartSetting(const char* name, const char* value, bool onlyWhenUnset) : mName(name) {
    const char* was = std::getenv(name);
    mHad = was != nullptr;
    mWas = was ? was : "";
    mSet = !(onlyWhenUnset && mHad);
    if (mSet) setenv(name, value, 1);
  }
  void restore() {
    if (!mSet) return;
    mSet = false;
    if (mHad) {
      setenv(mName, mWas.c_str(), 1);
    } else {
      unsetenv(mName);
    }
  }

 private:
  const char* mName;
  std::string mWas;
  bool mHad = false, mSet = false;
};

SdlWindowView* SdlWindowView::create(const std::string& title, int width, int height) {
  auto* v = new SdlWindowView();
  v->mTitle = title;
  v->setFrameSize(float(width), float(height));
  // The settings last only until the video has started, so that programs started later (a
  // browser the host opens) keep the user's own; they are set and restored on this thread.
  // On X, SDL opens an input method for typed text, which reads the locale's whole compose
  // table (a good part of a window's start); nothing is typed here.
  v->mVideoSettings.emplace_back("XCOMPOSEFILE", "/dev/null", false);
  // Without a session bus (a bare X server) D-Bus would start one of its own for SDL's
  // screensaver inhibition, forking this process to look for a launcher; there is no session
  // to inhibit then.
  v->mVideoSettings.emplace_back("DBUS_SESSION_BUS_ADDRESS", "disabled:", true);
  v->startVideo(loadAndStartVideo);
  return v;
}

void SdlWindowView::videoStartEnded() {
  for (VideoStartSetting& setting : mVideoSettings) setting.restore();
}

bool SdlWindowView::openWindow() {
  std::string* error = &mOpenError;
  // Touches arrive as touches; no mouse events made up from them.
  sdl().SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The window surface straight, not through a GL texture: our frames are drawn on the CPU,
  // and on a machine without a GPU a GL in between is a software one with threads and copies.
  sdl().SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  const int width = int(mFrameSize.width), height = int(mFrameSize.height);
  mWindow = sdl().SDL_CreateWindow(mTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!mWindow) {
    fail(error, std::string("cannot open a window: ") + sdl().SDL_GetError());
    return false;
  }
  const char* present = std::getenv("VELMORA_PRESENT");
  const bool wantTexture = present && std::strcmp(present, "texture") == 0;
  if (wantTexture || !sdl().SDL_GetWindowSurface(mWindow)) {
    if (!openRenderer()) {
      fail(error, std::string("cannot draw in the window: ") + sdl().SDL_GetError());
      sdl().SDL_DestroyWindow(mWindow);
      mWindow = nullptr;
      return false;
    }
  }
  if (mIcon) showIcon();
  updateFrameSize();
  log("window through SDL (%s video, %s)", sdl().SDL_GetCurrentVideoDriver(),
      mRenderer ? "frames through a renderer's texture" : "frames in the window surface");
  mLastTick = sdl().SDL_GetPerformanceCounter();
  // Work queued from another thread wakes a loop that sleeps in waitForEvents.
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  scheduler->setWakeUp([]() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    sdl().SDL_PushEvent(&e);
  });
  return true;
}

void SdlWindowView::showIcon() {
  // cairo's ARGB32 is SDL's ARGB8888 in memory; its premultiplied edges only darken a little.
  SDL_Surface* icon = sdl().SDL_CreateRGBSurfaceWithFormatFrom(
      cairo_image_surface_get_data(mIcon), cairo_image_surface_get_width(mIcon), cairo_image_surface_get_height(mIcon),
      32, cairo_image_surface_get_stride(mIcon), SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  sdl().SDL_SetWindowIcon(mWindow, icon);
  sdl().SDL_FreeSurface(icon);
}

bool SdlWindowView::openRenderer() {
  mRenderer = sdl().SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_PRESENTVSYNC);
  mVsync = mRenderer != nullptr;
  if (!mRenderer) mRenderer = sdl().SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
  if (!mRenderer) return false;
  SDL_RendererInfo info;
  if (sdl().SDL_GetRendererInfo(mRenderer, &info) == 0) mVsync = mVsync && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  return true;
}

void SdlWindowView::updateFrameSize() {
  int pw = 0, ph = 0;
  Renderer* renderer = Director::getInstance()->getRenderer();
  if (mRenderer) {
    sdl().SDL_GetRendererOutputSize(mRenderer, &pw, &ph);
  } else if (SDL_Surface* surface = sdl().SDL_GetWindowSurface(mWindow)) {
    pw = surface->w;
    ph = surface->h;
    // Frames are drawn straight into the window's pixels where they are in cairo's order (a
    // new surface, after a resize, replaces the old one at once: its pixels are gone); other
    // formats get a copy, converted, at each present.
    const Uint32 format = surface->format->format;
    const bool sameOrder =
        (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) && !SDL_MUSTLOCK(surface);
    mTargetSurface = surface;
    renderer->setTarget(sameOrder ? static_cast<unsigned char*>(surface->pixels) : nullptr, surface->w, surface->h,
                        surface->pitch);
    Director::getInstance()->markSceneDirty();
  }
  if (pw > 0 && ph > 0) setFrameSize(float(pw), float(ph));
}

SdlWindowView::~SdlWindowView() {
  const bool video = waitForVideo();
  stopWatchingClock();
  // The window's pixels go with it.
  if (mWindow && !mRenderer) Director::getInstance()->getRenderer()->setTarget(nullptr, 0, 0, 0);
  Director::getInstance()->getScheduler()->setWakeUp({});
  if (mTexture) sdl().SDL_DestroyTexture(mTexture);
  if (mRenderer) sdl().SDL_DestroyRenderer(mRenderer);
  if (mWindow) sdl().SDL_DestroyWindow(mWindow);
  if (video) sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindowView::present(const Renderer& renderer) {
  if (!mWindow) return;
  if (mRenderer) {
    presentToTexture(renderer);
  } else {
    presentToSurface(renderer);
  }
  mPresented = true;
  stepShake();
}

void SdlWindowView::presentToSurface(const Renderer& renderer) {
  SDL_Surface* surface = sdl().SDL_GetWindowSurface(mWindow);
  cairo_surface_t* s = renderer.surface();
  if (!surface || !s) return;
  // Only the area the frame drew again, unless the window's surface is new (its pixels are
  // then unknown).
  Renderer::Area area = renderer.drawnArea();
  if (surface != mLastSurface) area = Renderer::Area{0, 0, renderer.width(), renderer.height()};
  mLastSurface = surface;
  const int x0 = std::min(area.x, surface->w), y0 = std::min(area.y, surface->h);
  const int w = std::min(area.x + area.w, surface->w) - x0, h = std::min(area.y + area.h, surface->h) - y0;
  if (w <= 0 || h <= 0) return;
  const SDL_Rect rect{x0, y0, w, h};
  if (renderer.drawsIntoTarget() && cairo_image_surface_get_data(s) == surface->pixels) {
    // Drawn in place: only shown.
    sdl().SDL_UpdateWindowSurfaceRects(mWindow, &rect, 1);
    return;
  }
  const int srcPitch = cairo_image_surface_get_stride(s);
  const auto* src = cairo_image_surface_get_data(s) + std::size_t(y0) * srcPitch + std::size_t(x0) * 4;
  if (SDL_MUSTLOCK(surface) && sdl().SDL_LockSurface(surface) != 0) return;
  const Uint32 format = surface->format->format;
  auto* dst = static_cast<unsigned char*>(surface->pixels) + std::size_t(y0) * surface->pitch +
              std::size_t(x0) * surface->format->BytesPerPixel;
  if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
    // The same byte order as cairo's (frames are opaque, so the alpha byte does not matter).
    for (int y = 0; y < h; ++y) std::memcpy(dst + y * surface->pitch, src + y * srcPitch, std::size_t(w) * 4);
  } else {
    sdl().SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, src, srcPitch, format, dst, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) sdl().SDL_UnlockSurface(surface);
  sdl().SDL_UpdateWindowSurfaceRects(mWindow, &rect, 1);
}

void SdlWindowView::presentToTexture(const Renderer& renderer) {
  const int w = renderer.width(), h = renderer.height();
  const bool fresh = !mTexture || w != mTextureW || h != mTextureH;
  if (fresh) {
    if (mTexture) sdl().SDL_DestroyTexture(mTexture);
    mTexture = sdl().SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    sdl().SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);  // frames are opaque
    mTextureW = w;
    mTextureH = h;
  }
  cairo_surface_t* s = renderer.surface();
  // The texture keeps the last frame: only the area drawn again goes up, unless it is new.
  Renderer::Area area = renderer.drawnArea();
  if (fresh) area = Renderer::Area{0, 0, w, h};
  if (area.w > 0 && area.h > 0) {
    const int pitch = cairo_image_surface_get_stride(s);
    const SDL_Rect rect{area.x, area.y, area.w, area.h};
    sdl().SDL_UpdateTexture(mTexture, &rect,
                            cairo_image_surface_get_data(s) + std::size_t(area.y) * pitch + std::size_t(area.x) * 4,
                            pitch);
  }
  sdl().SDL_RenderClear(mRenderer);
  sdl().SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
  sdl().SDL_RenderPresent(mRenderer);
}

void SdlWindowView::moveForShake(int dx, bool first) {
  if (first) {
    sdl().SDL_GetWindowPosition(mWindow, &mWindowX, &mWindowY);
  } else {
    sdl().SDL_SetWindowPosition(mWindow, mWindowX + dx, mWindowY);
  }
}

bool SdlWindowView::copyToClipboard(const std::string& text, std::string* error) {
  if (!mWindow) {
    if (error) *error = "no window is open";
    return false;
  }
  if (sdl().SDL_SetClipboardText(text.c_str()) == 0) return true;
  if (error) *error = sdl().SDL_GetError();
  return false;
}

bool SdlWindowView::pollEvents() {
  if (!mWindow) return true;
  // Pixel positions of the window's coordinates (they differ on high-density screens).
  int ww = 1, wh = 1;
  sdl().SDL_GetWindowSize(mWindow, &ww, &wh);
  const float kx = mFrameSize.width / ww, ky = mFrameSize.height / wh;
  SDL_Event e;
  while (sdl().SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        deliverClosed();
        return false;
      case SDL_WINDOWEVENT:
        // Minimising the window is the desktop's going to the background, restoring it
        // coming back.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          deliverMinimised();
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
          deliverRestored();
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateFrameSize();
        // Uncovered or shown again: what the window showed may be gone.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
          Director::getInstance()->markSceneDirty();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mMouseDown = true;
        deliverTouch(Phase::BEGAN, 0, frameToDesign(e.button.x * kx, e.button.y * ky));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mMouseDown) break;
        deliverTouch(Phase::MOVED, 0, frameToDesign(e.motion.x * kx, e.motion.y * ky));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mMouseDown) break;
        mMouseDown = false;
        deliverTouch(Phase::ENDED, 0, frameToDesign(e.button.x * kx, e.button.y * ky));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        Phase phase = e.type == SDL_FINGERDOWN ? Phase::BEGAN : e.type == SDL_FINGERUP ? Phase::ENDED : Phase::MOVED;
        int id = int(e.tfinger.fingerId % 100000) + 1;
        deliverTouch(phase, id, frameToDesign(e.tfinger.x * mFrameSize.width, e.tfinger.y * mFrameSize.height));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
          deliverBackKey(e.type == SDL_KEYDOWN);
        } else if (e.key.keysym.sym == SDLK_F12 && e.type == SDL_KEYDOWN) {
          deliverScreenshotKey();
        }
        break;
      default:
        break;
    }
  }
  // The frame is drawn next, into the window's pixels: a surface SDL made anew meanwhile (its
  // old pixels are gone) is taken first.
  if (!mRenderer && sdl().SDL_GetWindowSurface(mWindow) != mTargetSurface) updateFrameSize();
  return true;
}

void SdlWindowView::waitForNextFrame(double seconds) {
  // A shown frame with vsync already paced the loop; otherwise sleep off the rest of the frame.
  const bool paced = mVsync && mPresented;
  mPresented = false;
  if (!paced) {
    const double freq = double(sdl().SDL_GetPerformanceFrequency());
    double spent = (sdl().SDL_GetPerformanceCounter() - mLastTick) / freq;
    if (spent < seconds) sdl().SDL_Delay(Uint32((seconds - spent) * 1000));
  }
  mLastTick = sdl().SDL_GetPerformanceCounter();
}

void SdlWindowView::waitForEvents(double seconds) {
  // Nothing is due before seconds: sleep until then, or until input (or queued work) comes.
  mPresented = false;
  // Rounded up: waking a little early would only cost a frame that finds nothing due.
  sdl().SDL_WaitEventTimeout(nullptr, int(std::ceil(seconds * 1000)));
  mLastTick = sdl().SDL_GetPerformanceCounter();
}

}  // namespace eng
