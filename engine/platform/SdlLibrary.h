#pragma once
// SdlLibrary: SDL2 and SDL2_image, opened when first needed (a window, sound, the clipboard, a
// picture in a format the engine does not read itself) rather than when the program starts: a
// headless start, as the phone starts its lock screen, loads neither of them nor the fifty
// libraries of sound and display servers they bring. The functions keep their SDL names.
#include <SDL.h>
#include <SDL_image.h>

namespace eng {

// clang-format off
#define VELMORA_SDL_FUNCTIONS(X) \
  X(SDL_ConvertPixels) \
  X(SDL_ConvertSurfaceFormat) \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_CreateRenderer) \
  X(SDL_CreateTexture) \
  X(SDL_CreateWindow) \
  X(SDL_Delay) \
  X(SDL_DestroyRenderer) \
  X(SDL_DestroyTexture) \
  X(SDL_DestroyWindow) \
  X(SDL_FreeSurface) \
  X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetError) \
  X(SDL_GetPerformanceCounter) \
  X(SDL_GetPerformanceFrequency) \
  X(SDL_GetRendererInfo) \
  X(SDL_GetRendererOutputSize) \
  X(SDL_GetWindowPosition) \
  X(SDL_GetWindowSize) \
  X(SDL_GetWindowSurface) \
  X(SDL_HasColorKey) \
  X(SDL_InitSubSystem) \
  X(SDL_LockSurface) \
  X(SDL_PollEvent) \
  X(SDL_PremultiplyAlpha) \
  X(SDL_PushEvent) \
  X(SDL_QuitSubSystem) \
  X(SDL_RWFromFP) \
  X(SDL_RenderClear) \
  X(SDL_RenderCopy) \
  X(SDL_RenderPresent) \
  X(SDL_SetClipboardText) \
  X(SDL_SetHint) \
  X(SDL_SetHintWithPriority) \
  X(SDL_SetTextureBlendMode) \
  X(SDL_SetWindowIcon) \
  X(SDL_SetWindowPosition) \
  X(SDL_UnlockSurface) \
  X(SDL_UpdateTexture) \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_WaitEventTimeout) \
  X(SDL_WasInit)
// clang-format on

struct SdlFunctions {
#define VELMORA_SDL_MEMBER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses): names
  VELMORA_SDL_FUNCTIONS(VELMORA_SDL_MEMBER)
#undef VELMORA_SDL_MEMBER
  bool loaded = false;  // every function found
};

// SDL2's functions, the library opened on the first call (from any thread). When it cannot be
// opened `loaded` is false, the functions are null and the reason has been logged. Signal
// handlers are left to the program (SDL's own would swallow SIGINT and SIGTERM).
const SdlFunctions& sdl();
// SDL2_image's loader, or null when that library cannot be opened.
decltype(&::IMG_Load_RW) sdlImageLoad();
// Whether SDL2 was opened (nothing of it is called otherwise).
bool sdlOpened();

}  // namespace eng
