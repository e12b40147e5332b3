#include "platform/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <jpeglib.h>
#include <setjmp.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/FileUtils.h"
#include "platform/ImageHeader.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"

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

namespace {

// The scale (<= 1) at which a w x h picture is kept.
double keepScale(int w, int h, int maxSide, int minShortSide) {
  double k = 1;
  if (maxSide > 0 && std::max(w, h) > maxSide) k = double(maxSide) / std::max(w, h);
  if (minShortSide > 0 && std::min(w, h) > minShortSide) k = std::min(k, double(minShortSide) / std::min(w, h));
  return k;
}

// Pictures come from the user and from downloads: a file larger than this is refused before
// anything is decoded (the pixel budget is the header's, see ImageHeader).
constexpr long long kMaxFileBytes = 64ll * 1024 * 1024;

bool withinBudget(long long w, long long h) {
  ImageHeader size;
  size.width = w;
  size.height = h;
  return size.withinBudget();
}

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void jpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// A camera photo decoded straight at a reduced size (the decoder's own DCT scaling), so a
// 12-megapixel picture never exists at full size in memory. Null when libjpeg cannot read it.
cairo_surface_t* decodeJpegKept(FILE* f, int maxSide, int minShortSide, int& fullW, int& fullH) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = jpegFail;
  // volatile: it is set after setjmp, and a longjmp back must still see it to free it.
  cairo_surface_t* volatile surface = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  fullW = int(info.image_width);
  fullH = int(info.image_height);
  // The header was checked before; the decoder's own reading of it must agree.
  if (!withinBudget(fullW, fullH)) longjmp(error.jump, 1);
  const double keep = keepScale(fullW, fullH, maxSide, minShortSide);
  // The smallest of the decoder's scales M/8 that still keeps at least the wanted size.
  int m = 8;
  while (m > 1 && double(m - 1) / 8 >= keep) --m;
  info.scale_num = unsigned(m);
  info.scale_denom = 8;
  info.out_color_space = JCS_EXT_BGRX;  // cairo's RGB24 byte order on a little-endian machine
  jpeg_start_decompress(&info);
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(info.output_width), int(info.output_height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) longjmp(error.jump, 1);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = data + size_t(info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(surface);
  return surface;
}

// A copy of surface scaled to w x h.
cairo_surface_t* scaled(cairo_surface_t* surface, int w, int h) {
  const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
  cairo_surface_t* small = cairo_image_surface_create(cairo_image_surface_get_format(surface), w, h);
  cairo_t* cr = cairo_create(small);
  cairo_scale(cr, double(w) / sw, double(h) / sh);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return small;
}

}  // namespace

Texture2D* Texture2D::createFromFile(const std::string& fullPath, int maxSide, int minShortSide) {
  Decoded decoded = decode(fullPath, maxSide, minShortSide);
  return decoded.surface ? createFromDecoded(decoded, fullPath) : nullptr;
}

Texture2D* Texture2D::createFromDecoded(const Decoded& decoded, const std::string& fullPath) {
  Texture2D* t = createWithSurface(decoded.surface, decoded.contentSize);
  t->mHasAlpha = decoded.hasAlpha;
  t->mPath = fullPath;
  return t;
}

bool Texture2D::canDecode(const std::string& fullPath) {
  Decoded decoded = decode(fullPath, 64, 0);
  if (!decoded.surface) return false;
  cairo_surface_destroy(decoded.surface);
  return true;
}

Texture2D::Decoded Texture2D::decode(const std::string& fullPath, int maxSide, int minShortSide) {
  Decoded result;
  // Only a regular file is opened: a pipe or a device in a picture's place would block the
  // decoder for ever or feed it without end.
  FILE* f = RegularFile::openStream(fullPath, result.error);
  if (!f) return result;
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || st.st_size > kMaxFileBytes) {
    std::fclose(f);
    result.error = fullPath + ": larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return result;
  }
  result = decodeStream(f, maxSide, minShortSide);
  std::fclose(f);
  if (!result.surface && !result.error.empty()) result.error = fullPath + ": " + result.error;
  return result;
}

Texture2D::Decoded Texture2D::decodeStream(FILE* f, int maxSide, int minShortSide) {
  Decoded result;
  // The size comes from the header, before a byte is decoded: a small file may claim a
  // picture of many gigabytes.
  ImageHeader header;
  if (!ImageHeader::read(f, header)) {
    result.error = "not a picture of a known format";
    return result;
  }
  if (!header.withinBudget()) {
    result.error = "a picture of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                   " pixels is larger than " + std::to_string(ImageHeader::kMaxPixels) + " pixels";
    return result;
  }
  if (header.format == ImageHeader::Format::Jpeg) {
    int fullW = 0, fullH = 0;
    cairo_surface_t* surface = decodeJpegKept(f, maxSide, minShortSide, fullW, fullH);
    std::rewind(f);
    if (surface) {
      const double keep = keepScale(fullW, fullH, maxSide, minShortSide);
      int tw = std::max(1, int(std::lround(fullW * keep))), th = std::max(1, int(std::lround(fullH * keep)));
      if (cairo_image_surface_get_width(surface) != tw || cairo_image_surface_get_height(surface) != th) {
        cairo_surface_t* exact = scaled(surface, tw, th);
        cairo_surface_destroy(surface);
        surface = exact;
      }
      result.surface = surface;
      result.contentSize = Size{float(fullW), float(fullH)};
      result.hasAlpha = false;
      return result;
    }
    // Refused for its size: not handed to the general decoder either.
    if (fullW > 0 && !withinBudget(fullW, fullH)) {
      result.error = "the decoder reads a size over the budget";
      return result;
    }
  }
  SDL_RWops* rw = SDL_RWFromFP(f, SDL_FALSE);
  SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!loaded) {
    result.error = "can not be decoded";
    return result;
  }
  if (static_cast<long long>(loaded->w) * loaded->h > ImageHeader::kMaxPixels) {
    SDL_FreeSurface(loaded);
    result.error = "decoded larger than its header said";
    return result;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  bool hasAlpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) || loaded->format->Amask != 0 ||
                  SDL_HasColorKey(loaded);
  SDL_FreeSurface(loaded);
  if (!argb) return result;
  const int w = argb->w, h = argb->h;
  cairo_surface_t* surface =
      cairo_image_surface_create(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    SDL_FreeSurface(argb);
    cairo_surface_destroy(surface);
    return result;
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
  // Keep very large pictures downscaled: decoding cost is paid once, and every frame
  // afterwards draws the small copy.
  double keep = keepScale(w, h, maxSide, minShortSide);
  if (keep < 1) {
    cairo_surface_t* small = scaled(surface, std::max(1, int(std::lround(w * keep))), std::max(1, int(std::lround(h * keep))));
    cairo_surface_destroy(surface);
    surface = small;
  }
  result.surface = surface;
  result.contentSize = contentSize;
  result.hasAlpha = hasAlpha;
  return result;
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

Texture2D* TextureCache::addImage(const std::string& path) { return load(path, 0); }

Texture2D* TextureCache::addImageForShortSide(const std::string& path, int shortSide) {
  return load(path, std::max(0, shortSide));
}

Texture2D* TextureCache::load(const std::string& path, int shortSide) {
  if (path.empty()) return nullptr;
  std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  std::string key = shortSide > 0 ? full + "\n" + std::to_string(shortSide) : full;
  auto& textures = impl()->textures;
  auto it = textures.find(key);
  if (it != textures.end()) return it->second.get();
  Texture2D::Decoded decoded = Texture2D::decode(full, mMaxSide, shortSide);
  if (!decoded.surface) {
    if (!decoded.error.empty()) log("Texture2D: %s", decoded.error.c_str());
    log("can not open file %s", full.c_str());
    return nullptr;
  }
  Texture2D* t = Texture2D::createFromDecoded(decoded, full);
  ++mDecodes;
  textures[key] = t;
  return t;
}

void TextureCache::preload(const std::vector<std::pair<std::string, int>>& pictures) {
  struct Job {
    std::string key, full;
    int shortSide;
    Texture2D::Decoded decoded;
  };
  std::vector<Job> jobs;
  auto& textures = impl()->textures;
  for (const auto& [path, shortSide] : pictures) {
    if (path.empty()) continue;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    std::string key = shortSide > 0 ? full + "\n" + std::to_string(shortSide) : full;
    if (textures.count(key)) continue;
    bool queued = false;
    for (const auto& j : jobs) queued = queued || j.key == key;
    if (!queued) jobs.push_back({key, full, shortSide, {}});
  }
  if (jobs.empty()) return;
  const int maxSide = mMaxSide;
  std::vector<std::thread> workers;
  std::atomic<std::size_t> next{0};
  const unsigned count = std::min<unsigned>(unsigned(jobs.size()), std::max(1u, std::thread::hardware_concurrency()));
  for (unsigned w = 0; w < count; ++w) {
    workers.emplace_back([&]() {
      for (std::size_t i = next++; i < jobs.size(); i = next++)
        jobs[i].decoded = Texture2D::decode(jobs[i].full, maxSide, jobs[i].shortSide);
    });
  }
  for (auto& w : workers) w.join();
  // Textures are made here, on the main thread; what could not be read is left to the
  // ordinary load, which logs it.
  for (auto& j : jobs) {
    if (!j.decoded.surface) continue;
    ++mDecodes;
    textures[j.key] = Texture2D::createFromDecoded(j.decoded, j.full);
  }
}

void TextureCache::removeAllTextures() { impl()->textures.clear(); }
void TextureCache::removeTextureForKey(const std::string& path) {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  auto& textures = impl()->textures;
  for (auto it = textures.begin(); it != textures.end();) {
    it = (it->first == full || it->first.rfind(full + "\n", 0) == 0) ? textures.erase(it) : std::next(it);
  }
}
std::size_t TextureCache::size() const { return const_cast<TextureCache*>(this)->impl()->textures.size(); }

}  // namespace eng
