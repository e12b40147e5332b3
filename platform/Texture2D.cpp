#include "platform/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/FileUtils.h"
#include "platform/Log.h"

namespace eng {

Texture2D::~Texture2D() {
  if (mSurface) cairo_surface_destroy(mSurface);
}

Texture2D* Texture2D::createWithSurface(cairo_surface_t* surface, const Size& contentSize) {
  auto* t = new Texture2D();
  t->mSurface = surface;
  t->mPixelsWide = cairo_image_surface_get_width(surface);
  t->mPixelsHigh = cairo_image_surface_get_height(surface);
  t->mContentSize = contentSize;
  t->mStoredScale = contentSize.width > 0 ? t->mPixelsWide / contentSize.width : 1;
  t->mHasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  t->autorelease();
  return t;
}

Texture2D* Texture2D::createFromFile(const std::string& fullPath, int maxSide) {
  SDL_Surface* loaded = IMG_Load(fullPath.c_str());
  if (!loaded) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  bool hasAlpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) || loaded->format->Amask != 0 ||
                  SDL_HasColorKey(loaded);
  SDL_FreeSurface(loaded);
  if (!argb) return nullptr;
  const int w = argb->w, h = argb->h;
  cairo_surface_t* surface =
      cairo_image_surface_create(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    SDL_FreeSurface(argb);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // ARGB8888 is cairo's ARGB32 on a little-endian machine; cairo wants it premultiplied.
  if (hasAlpha) {
    SDL_PremultiplyAlpha(w, h, SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch, SDL_PIXELFORMAT_ARGB8888,
                         data, stride);
  } else {
    for (int y = 0; y < h; ++y)
      std::memcpy(data + y * stride, static_cast<unsigned char*>(argb->pixels) + y * argb->pitch, size_t(w) * 4);
  }
  SDL_FreeSurface(argb);
  cairo_surface_mark_dirty(surface);

  Size contentSize{float(w), float(h)};
  if (maxSide > 0 && std::max(w, h) > maxSide) {
    // Keep very large pictures (camera photos) downscaled: decoding cost is paid once, and
    // every frame afterwards draws the small copy.
    double k = double(maxSide) / std::max(w, h);
    int sw = std::max(1, int(std::lround(w * k))), sh = std::max(1, int(std::lround(h * k)));
    cairo_surface_t* small = cairo_image_surface_create(cairo_image_surface_get_format(surface), sw, sh);
    cairo_t* cr = cairo_create(small);
    cairo_scale(cr, double(sw) / w, double(sh) / h);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    surface = small;
  }
  Texture2D* t = createWithSurface(surface, contentSize);
  t->mHasAlpha = hasAlpha;
  t->mPath = fullPath;
  return t;
}

struct TextureCache::Impl {
  std::map<std::string, RefPtr<Texture2D>> textures;
};

TextureCache::Impl* TextureCache::impl() {
  static Impl instance;
  return &instance;
}

TextureCache* TextureCache::getInstance() {
  static TextureCache cache;
  return &cache;
}

Texture2D* TextureCache::addImage(const std::string& path) {
  if (path.empty()) return nullptr;
  std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  auto& textures = impl()->textures;
  auto it = textures.find(full);
  if (it != textures.end()) return it->second.get();
  Texture2D* t = Texture2D::createFromFile(full, mMaxSide);
  if (!t) {
    log("can not open file %s", full.c_str());
    return nullptr;
  }
  ++mDecodes;
  textures[full] = t;
  return t;
}

void TextureCache::removeAllTextures() { impl()->textures.clear(); }
void TextureCache::removeTextureForKey(const std::string& path) {
  impl()->textures.erase(FileUtils::getInstance()->fullPathForFilename(path));
}
std::size_t TextureCache::size() const { return const_cast<TextureCache*>(this)->impl()->textures.size(); }

}  // namespace eng
