/*
 * Turns a picture file into a cairo surface: SDL2_image decodes it, SDL converts it to 32-bit
 * pixels, and these are copied into memory cairo owns. Each SDL surface is freed on the way, on
 * failure as well, and the caller gets either a surface to destroy or null with the reason in
 * error.
 */
#include "engine/platform/SdlPictureDecoder.h"

#include <cstring>

#include "engine/image/ImageHeader.h"
#include "engine/image/OtherPictureFormats.h"
#include "engine/platform/SdlLibrary.h"

namespace eng {
namespace {

cairo_surface_t* decode(std::FILE* f, bool& hasAlpha, std::string& error) {
  const auto load = sdlImageLoad();
  if (!load) {
    error = "can not be decoded here: no SDL2_image";
    return nullptr;
  }
  const SdlFunctions& sdl = eng::sdl();
  // SDL_FALSE leaves the FILE open for the caller; the 1 passed to load frees only the SDL_RWops
  // around it, also when decoding fails.
  SDL_RWops* rw = sdl.SDL_RWFromFP(f, SDL_FALSE);
  SDL_Surface* loaded = rw ? load(rw, 1) : nullptr;
  if (!loaded) {
    error = "can not be decoded";
    return nullptr;
  }
  if (!ImageHeader::withinBudget(loaded->w, loaded->h)) {
    sdl.SDL_FreeSurface(loaded);
    error = "decoded larger than its header said";
    return nullptr;
  }
  SDL_Surface* argb = sdl.SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  // Read from the loaded surface before it is freed, as the converted one always has an alpha
  // channel. A colour key counts as alpha too.
  hasAlpha =
      SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) || loaded->format->Amask != 0 || sdl.SDL_HasColorKey(loaded);
  sdl.SDL_FreeSurface(loaded);
  if (!argb) {
    error = "can not be decoded";
    return nullptr;
  }
  const int w = argb->w, h = argb->h;
  cairo_surface_t* surface = cairo_image_surface_create(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    sdl.SDL_FreeSurface(argb);
    // On failure cairo returns an error surface, not null, and it is released like any other.
    cairo_surface_destroy(surface);
    error = "no memory for the picture";
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // ARGB8888 is cairo's ARGB32 on a little-endian machine; cairo wants it premultiplied.
  if (hasAlpha) {
    sdl.SDL_PremultiplyAlpha(w, h, SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch, SDL_PIXELFORMAT_ARGB8888, data,
                             stride);
  } else {
    // Row by row, since the two strides may differ; a row of 3 pixels copies 12 bytes whatever
    // padding follows.
    for (int y = 0; y < h; ++y)
      std::memcpy(data + y * stride, static_cast<unsigned char*>(argb->pixels) + y * argb->pitch, size_t(w) * 4);
  }
  sdl.SDL_FreeSurface(argb);
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

void SdlPictureDecoder::install() { OtherPictureFormats::setDecoder(&decode); }

}  // namespace eng
