#include "engine/image/PictureRuns.h"

#include <algorithm>
#include <cstring>

#include "engine/base/CpuFeatures.h"
#include "engine/base/PixelVectors.h"

namespace eng {
namespace {

const cairo_user_data_key_t kRunsKey{};
// Stretches shorter than these are cheaper blended than handled apart.
constexpr int kMinGap = 8, kMinCopy = 16;
constexpr int kBlendStep = 8;

// Each 8-bit channel times a / 255, rounded as the compositor rounds, two channels at a time.
inline uint32_t mulChannels(uint32_t pairs, uint32_t a) {
  uint32_t t = pairs * a + 0x00800080;
  return ((t + ((t >> 8) & 0x00ff00ff)) >> 8) & 0x00ff00ff;
}

// Two channels (in 16-bit lanes, each at most 510) clamped to 255.
inline uint32_t saturate(uint32_t pairs) { return (pairs | (((pairs >> 8) & 0x00010001) * 0xff)) & 0x00ff00ff; }

inline uint32_t blendPixel(uint32_t d, uint32_t s) {
  const uint32_t ia = 255 - (s >> 24);
  const uint32_t rb = saturate((s & 0x00ff00ff) + mulChannels(d & 0x00ff00ff, ia));
  const uint32_t ag = saturate(((s >> 8) & 0x00ff00ff) + mulChannels((d >> 8) & 0x00ff00ff, ia));
  return rb | (ag << 8);
}

VELMORA_PIXEL_INLINE void copyOpaqueLoop(uint32_t* dst, const uint32_t* src, int n) {
  using V8 = PixelVectors<8>;
  using V4 = PixelVectors<4>;
  int i = 0;
  for (; i + 8 <= n; i += 8) V8::store(dst + i, V8::load(src + i) | 0xff000000u);
  for (; i + 4 <= n; i += 4) V4::store(dst + i, V4::load(src + i) | 0xff000000u);
  for (; i < n; ++i) dst[i] = src[i] | 0xff000000u;
}

VELMORA_PIXEL_INLINE void blendOverLoop(uint32_t* dst, const uint32_t* src, int n) {
  using V8 = PixelVectors<8>;
  using V4 = PixelVectors<4>;
  int i = 0;
  for (; i + 8 <= n; i += 8) V8::store(dst + i, V8::over(V8::load(dst + i), V8::load(src + i)));
  for (; i + 4 <= n; i += 4) V4::store(dst + i, V4::over(V4::load(dst + i), V4::load(src + i)));
  for (; i < n; ++i) dst[i] = blendPixel(dst[i], src[i]);
}

// Each loop in the processor's own form, the choice made once (on first use, so that no
// order of the program's start-up can find it unmade): a run of a picture is often a few
// pixels, and its blend should cost no more than the call.
using PixelLoop = void (*)(uint32_t*, const uint32_t*, int);
void copyOpaqueBase(uint32_t* dst, const uint32_t* src, int n) { copyOpaqueLoop(dst, src, n); }
void blendOverBase(uint32_t* dst, const uint32_t* src, int n) { blendOverLoop(dst, src, n); }
#if defined(VELMORA_AVX2_FORMS)
VELMORA_AVX2_FORM void copyOpaqueAvx2(uint32_t* dst, const uint32_t* src, int n) { copyOpaqueLoop(dst, src, n); }
VELMORA_AVX2_FORM void blendOverAvx2(uint32_t* dst, const uint32_t* src, int n) { blendOverLoop(dst, src, n); }
#endif

struct PixelLoops {
  PixelLoop copyOpaque, blendOver;
};

const PixelLoops& pixelLoops() {
#if defined(VELMORA_AVX2_FORMS)
  static const PixelLoops chosen =
      cpuHasAvx2() ? PixelLoops{copyOpaqueAvx2, blendOverAvx2} : PixelLoops{copyOpaqueBase, blendOverBase};
#else
  static const PixelLoops chosen{copyOpaqueBase, blendOverBase};
#endif
  return chosen;
}

}  // namespace

void copyOpaque(uint32_t* dst, const uint32_t* src, int n) { pixelLoops().copyOpaque(dst, src, n); }

void blendOver(uint32_t* dst, const uint32_t* src, int n) { pixelLoops().blendOver(dst, src, n); }

PictureRuns::PictureRuns(cairo_surface_t* picture) {
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const auto* data = cairo_image_surface_get_data(picture);
  mRowStart.reserve(std::size_t(h) + 1);
  // A picture without alpha is opaque throughout; its fourth byte means nothing, and is set
  // while copying unless it already says opaque everywhere.
  if (cairo_image_surface_get_format(picture) == CAIRO_FORMAT_RGB24) {
    for (int y = 0; y < h && !mSetsAlpha; ++y) {
      // Every fourth byte of a row at once: a plain loop the compiler widens.
      const auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * std::size_t(stride));
      uint32_t all = 0xffffffffu;
      for (int x = 0; x < w; ++x) all &= row[x];
      mSetsAlpha = (all >> 24) != 255;
    }
    for (int y = 0; y < h; ++y) {
      mRowStart.push_back(uint32_t(mRuns.size()));
      if (w > 0) mRuns.push_back(Run{0, uint16_t(w), true});
    }
    mRowStart.push_back(uint32_t(mRuns.size()));
    return;
  }
  enum Kind { kClear, kOpaque, kTranslucent };
  auto kindOf = [](uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    return a == 0 ? kClear : a == 255 ? kOpaque : kTranslucent;
  };
  for (int y = 0; y < h; ++y) {
    mRowStart.push_back(uint32_t(mRuns.size()));
    const auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * std::size_t(stride));
    // Blending is right for every pixel (a clear one leaves the frame as it is, an opaque one
    // replaces it), so runs only save work: short gaps and short opaque stretches are blended
    // with their neighbours rather than paid for as runs of their own.
    // Blended stretches are also widened to whole steps of the wide blend, so that it seldom
    // finishes a run pixel by pixel.
    int x = 0;
    while (x < w && kindOf(row[x]) == kClear) ++x;
    while (x < w) {
      int end = x;
      const Kind kind = kindOf(row[x]);
      while (end < w && kindOf(row[end]) == kind) ++end;
      if (kind == kClear && (end == w || end - x >= kMinGap)) {
        x = end;  // skipped
        continue;
      }
      if (kind == kOpaque && end - x >= kMinCopy) {
        mRuns.push_back(Run{uint16_t(x), uint16_t(end - x), true});
        x = end;
        continue;
      }
      end = std::min(w, x + (end - x + kBlendStep - 1) / kBlendStep * kBlendStep);
      Run* last = mRuns.size() > mRowStart.back() ? &mRuns.back() : nullptr;
      if (last && !last->opaque && last->x + last->length == x) {
        last->length = uint16_t(last->length + (end - x));
      } else {
        mRuns.push_back(Run{uint16_t(x), uint16_t(end - x), false});
      }
      x = end;
    }
  }
  mRowStart.push_back(uint32_t(mRuns.size()));
  mRuns.shrink_to_fit();
}

const PictureRuns* PictureRuns::of(cairo_surface_t* picture) {
  if (!picture || cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  const cairo_format_t format = cairo_image_surface_get_format(picture);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
  if (auto* runs = static_cast<PictureRuns*>(cairo_surface_get_user_data(picture, &kRunsKey))) return runs;
  cairo_surface_flush(picture);
  // Runs keep columns in 16 bits; pictures are never that wide.
  if (!cairo_image_surface_get_data(picture) || cairo_image_surface_get_width(picture) > 65535) return nullptr;
  auto* runs = new PictureRuns(picture);
  if (cairo_surface_set_user_data(picture, &kRunsKey, runs, [](void* p) { delete static_cast<PictureRuns*>(p); }) !=
      CAIRO_STATUS_SUCCESS) {
    delete runs;
    return nullptr;
  }
  return runs;
}

std::vector<PictureRuns::Run> PictureRuns::row(int y) const {
  if (y < 0 || y >= rows()) return {};
  return std::vector<Run>(mRuns.begin() + mRowStart[y], mRuns.begin() + mRowStart[y + 1]);
}

bool PictureRuns::paintOver(const PixelRows& target, const std::vector<PixelBox>& clip, cairo_surface_t* picture, int x,
                            int y, int rowFrom, int rowTo) const {
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const auto* data = cairo_image_surface_get_data(picture);
  bool wrote = false;
  const PixelLoops& loops = pixelLoops();
  for (const PixelBox& box : clip) {
    const int x0 = std::max(box.x0, x), x1 = std::min(box.x1, x + w);
    const int y0 = std::max({box.y0, y, rowFrom}), y1 = std::min({box.y1, y + h, rowTo});
    if (x0 >= x1 || y0 >= y1) continue;
    wrote = true;
    for (int ty = y0; ty < y1; ++ty) {
      const int py = ty - y;
      const auto* src = reinterpret_cast<const uint32_t*>(data + std::size_t(py) * std::size_t(stride));
      uint32_t* dst = target.row(ty) + x;
      for (uint32_t i = mRowStart[py]; i < mRowStart[py + 1]; ++i) {
        const Run& r = mRuns[i];
        if (int(r.x) >= x1 - x) break;  // runs go left to right
        const int from = std::max(int(r.x), x0 - x), to = std::min(int(r.x) + int(r.length), x1 - x);
        if (from >= to) continue;
        if (!r.opaque) {
          loops.blendOver(dst + from, src + from, to - from);
        } else if (mSetsAlpha) {
          loops.copyOpaque(dst + from, src + from, to - from);
        } else {
          std::memcpy(dst + from, src + from, std::size_t(to - from) * 4);
        }
      }
    }
  }
  return wrote;
}

}  // namespace eng
