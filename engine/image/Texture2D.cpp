#include "engine/image/Texture2D.h"

#include <cairo.h>
#include <jpeglib.h>
#include <png.h>
#include <setjmp.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"
#include "engine/base/WorkerPool.h"
#include "engine/image/ImageHeader.h"
#include "engine/image/ImageSurface.h"
#include "engine/image/JpegFileSource.h"
#include "engine/image/OtherPictureFormats.h"
#include "engine/image/PictureRuns.h"

namespace eng {

Texture2D::~Texture2D() {
  if (mSurface) cairo_surface_destroy(mSurface);
}

Texture2D::DrawnCopy::~DrawnCopy() {
  if (mSurface) cairo_surface_destroy(mSurface);
  auto& copies = mTexture->mCopies;
  copies.erase(std::remove(copies.begin(), copies.end(), this), copies.end());
  mTexture->release();
}

Texture2D::DrawnCopy* Texture2D::drawnCopy(const Rect& rect, int w, int h, bool flipX, bool flipY, bool& built) {
  built = false;
  for (DrawnCopy* c : mCopies)
    if (matches(c, this, rect, w, h, flipX, flipY)) return c;
  auto* copy = new DrawnCopy();
  copy->autorelease();
  retain();
  copy->mTexture = this;
  copy->mRect = rect;
  copy->mW = w;
  copy->mH = h;
  copy->mFlipX = flipX;
  copy->mFlipY = flipY;
  copy->mSurface = ImageSurface::create(mHasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(copy->mSurface);
  if (flipX) {
    cairo_translate(cr, w, 0);
    cairo_scale(cr, -1, 1);
  }
  if (flipY) {
    cairo_translate(cr, 0, h);
    cairo_scale(cr, 1, -1);
  }
  cairo_scale(cr, double(w) / rect.size.width, double(h) / rect.size.height);
  const float k = mStoredScale;
  cairo_translate(cr, -rect.origin.x, -rect.origin.y);
  if (k != 1) cairo_scale(cr, 1 / k, 1 / k);
  cairo_set_source_surface(cr, mSurface, mCutX, mCutY);
  // Scaled once: strong reductions can afford the better filter; mild ones look the same
  // with the fast one, which keeps the first frame quick.
  const double reduction = std::min(w / (rect.size.width * k), h / (rect.size.height * k));
  cairo_pattern_set_filter(cairo_get_source(cr), reduction < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  mCopies.push_back(copy);
  built = true;
  return copy;
}

Texture2D* Texture2D::createWithSurface(cairo_surface_t* surface, const Size& contentSize) {
  auto* t = new Texture2D();
  t->mSurface = surface;
  t->mPixelsWide = cairo_image_surface_get_width(surface);
  t->mPixelsHigh = cairo_image_surface_get_height(surface);
  t->mWholeWide = t->mPixelsWide;
  t->mWholeHigh = t->mPixelsHigh;
  t->mContentSize = contentSize;
  t->mStoredScale = contentSize.width > 0 ? t->mPixelsWide / contentSize.width : 1;
  t->mHasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  t->autorelease();
  return t;
}

namespace {

// The scale (<= 1) at which a w x h picture is kept: no side above maxSide, and when a box to
// cover is given, no larger than covering it.
double keepScale(int w, int h, int maxSide, const Size& cover) {
  double k = 1;
  if (maxSide > 0 && std::max(w, h) > maxSide) k = double(maxSide) / std::max(w, h);
  if (cover.width > 0 && cover.height > 0 && w > 0 && h > 0)
    k = std::min(k, std::max(double(cover.width) / w, double(cover.height) / h));
  return k;
}

// The part of a picture kept at w x h pixels that a box of cover pixels centred on it shows,
// with a pixel to spare on each side (where the picture is placed rounds either way).
struct Cut {
  int x = 0, y = 0, w = 0, h = 0;
  bool cuts() const { return x > 0 || y > 0; }
};

Cut centredCut(int w, int h, const Size& cover) {
  Cut c;
  c.w = std::min(w, int(std::ceil(cover.width)) + 2);
  c.h = std::min(h, int(std::ceil(cover.height)) + 2);
  // A pixel less is not worth a cut (and a cut always starts inside the picture).
  if (w - c.w < 2) c.w = w;
  if (h - c.h < 2) c.h = h;
  c.x = (w - c.w) / 2;
  c.y = (h - c.h) / 2;
  return c;
}

// The box of cover pixels in the pixels of a w x h picture kept at scale kept, the picture
// drawn just large enough to cover it (enlarged when it is smaller).
Size shownBox(int w, int h, double kept, const Size& cover) {
  const double drawn = std::max(double(cover.width) / w, double(cover.height) / h);
  return Size(float(cover.width * kept / drawn), float(cover.height * kept / drawn));
}

// Pictures come from the user and from downloads: a file larger than this is refused before
// anything is decoded (the pixel budget is the header's, see ImageHeader).
constexpr long long kMaxFileBytes = 64ll * 1024 * 1024;

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void jpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// A row of C, M, Y, K bytes turned, in place, into cairo's B, G, R, X. Photoshop's files (those
// with an Adobe marker) store the inks inverted, 255 meaning none; others store the ink itself.
void cmykToBgrx(unsigned char* row, int width, bool inverted) {
  for (int x = 0; x < width; ++x) {
    unsigned char* p = row + 4 * x;
    int c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    p[0] = (unsigned char)((y * k + 127) / 255);
    p[1] = (unsigned char)((m * k + 127) / 255);
    p[2] = (unsigned char)((c * k + 127) / 255);
    p[3] = 255;
  }
}

// One row from the decoder into out, in cairo's byte order whatever the picture's colours.
void readRow(jpeg_decompress_struct& info, unsigned char* out) {
  JSAMPROW row = out;
  jpeg_read_scanlines(&info, &row, 1);
  if (info.out_color_space == JCS_CMYK) cmykToBgrx(out, int(info.output_width), info.saw_Adobe_marker);
}

// The cairo transform that stands a picture stored w x h upright, for its EXIF orientation:
// from the stored pixels to the upright ones.
cairo_matrix_t uprightTransform(int orientation, double w, double h) {
  cairo_matrix_t m;
  switch (orientation) {
    case 2:
      cairo_matrix_init(&m, -1, 0, 0, 1, w, 0);
      break;
    case 3:
      cairo_matrix_init(&m, -1, 0, 0, -1, w, h);
      break;
    case 4:
      cairo_matrix_init(&m, 1, 0, 0, -1, 0, h);
      break;
    case 5:
      cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0);
      break;
    case 6:
      cairo_matrix_init(&m, 0, 1, -1, 0, h, 0);
      break;
    case 7:
      cairo_matrix_init(&m, 0, -1, -1, 0, h, w);
      break;
    case 8:
      cairo_matrix_init(&m, 0, -1, 1, 0, 0, w);
      break;
    default:
      cairo_matrix_init_identity(&m);
      break;
  }
  return m;
}

// The picture stood upright: a new surface (the old one is freed), or the same one when it is
// upright already. Whole pixels move, none is blended.
cairo_surface_t* standUpright(cairo_surface_t* surface, int orientation) {
  if (orientation < 2 || orientation > 8) return surface;
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const bool quarter = orientation >= 5;
  cairo_surface_t* upright =
      ImageSurface::create(cairo_image_surface_get_format(surface), quarter ? h : w, quarter ? w : h);
  if (cairo_surface_status(upright) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(upright);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(upright);
  const cairo_matrix_t m = uprightTransform(orientation, w, h);
  cairo_transform(cr, &m);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  cairo_surface_mark_dirty(upright);
  return upright;
}

// The rows of a decode at the decoder's scale, blended into a tw x th picture as they come:
// each pixel from the four nearest decoded ones (for reductions to half or more as good as a
// bilinear filter), with only two decoded rows in memory instead of the whole picture. Only
// the part `cut` of the tw x th picture is made; the decoder's rows may start at column srcX
// of its sw x sh picture (a decode cropped to the columns the cut needs), and the rows above
// the first one needed are skipped. rows holds two decoded rows, then cut.w column offsets
// and cut.w weights.
void readBlended(jpeg_decompress_struct& info, int sw, int srcX, unsigned char* rows, unsigned char* out, int stride,
                 int tw, int th, const Cut& cut) {
  const int sh = int(info.output_height), rowW = int(info.output_width);
  const std::size_t rowBytes = std::size_t(rowW) * 4;
  int* x0 = reinterpret_cast<int*>(rows + 2 * rowBytes);
  int* fx = x0 + cut.w;
  int* x1 = fx + cut.w;
  // Pixel centres onto pixel centres; weights in 1/256.
  auto split = [](double at, int last, int& whole, int& part) {
    if (at <= 0) {
      whole = 0, part = 0;
    } else {
      whole = std::min(int(at), last);
      part = whole == last ? 0 : int((at - whole) * 256);
    }
  };
  for (int x = 0; x < cut.w; ++x) {
    split((cut.x + x + 0.5) * sw / tw - 0.5, sw - 1, x0[x], fx[x]);
    x1[x] = (std::min(x0[x] + 1, sw - 1) - srcX) * 4;
    x0[x] = (x0[x] - srcX) * 4;
  }
  int have = -1;  // the last decoded row read; row r sits in slot r % 2
  auto slot = [&](int r) { return rows + std::size_t(r & 1) * rowBytes; };
  auto readTo = [&](int r) {
    while (have < r) {
      readRow(info, slot(have + 1));
      ++have;
    }
  };
  for (int y = cut.y; y < cut.y + cut.h; ++y) {
    int y0 = 0, fy = 0;
    split((y + 0.5) * sh / th - 0.5, sh - 1, y0, fy);
    const int y1 = std::min(y0 + 1, sh - 1);
    if (cut.cuts() && have < y0 - 1) {
      // Rows no pixel of the cut is made from.
      have += int(jpeg_skip_scanlines(&info, JDIMENSION(y0 - 1 - have)));
    }
    readTo(y1);
    const unsigned char *top = slot(y0), *bottom = slot(y1);
    unsigned char* dst = out + std::size_t(y - cut.y) * stride;
    for (int x = 0; x < cut.w; ++x) {
      const int a = x0[x], b = x1[x], wx = fx[x];
      for (int c = 0; c < 3; ++c) {
        const int t = top[a + c] * (256 - wx) + top[b + c] * wx;
        const int u = bottom[a + c] * (256 - wx) + bottom[b + c] * wx;
        dst[4 * x + c] = (unsigned char)((t * (256 - fy) + u * fy + (1 << 15)) >> 16);
      }
      dst[4 * x + 3] = 255;
    }
  }
  if (!cut.cuts()) readTo(sh - 1);  // the decoder wants every row taken before it finishes
}

// A camera photo decoded straight at a reduced size (the decoder's own DCT scaling), so a
// 12-megapixel picture never exists at full size in memory. Null when libjpeg cannot read it.
// When the decoder's scale is up to twice the kept size, its rows are blended straight into
// the kept size, and with `cut` only into the part a centred cover box shows (made, then,
// `applied`), the decoder reading only the columns and rows that part needs; otherwise the
// picture comes back whole at the decoder's scale.
//
// The picture comes back as stored (the caller stands it upright), so a cover box is given as
// stored too. CMYK pictures come back in RGB.
cairo_surface_t* decodeJpegKept(FILE* f, int maxSide, const Size& cover, bool cut, int& fullW, int& fullH,
                                Cut& applied) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = jpegFail;
  // volatile: set after setjmp, and a longjmp back must still see them to free them.
  cairo_surface_t* volatile surface = nullptr;
  unsigned char* volatile rows = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    if (surface) cairo_surface_destroy(surface);
    std::free(rows);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  JpegFileSource::install(info, f);
  jpeg_read_header(&info, TRUE);
  fullW = int(info.image_width);
  fullH = int(info.image_height);
  // The header was checked before; the decoder's own reading of it must agree.
  if (!ImageHeader::withinBudget(fullW, fullH)) longjmp(error.jump, 1);
  const double keep = keepScale(fullW, fullH, maxSide, cover);
  // The smallest of the decoder's fast scales (1/8, 2/8, 4/8, whole) that still keeps at least
  // the wanted size; the others cost more than decoding at the next fast one and resampling.
  int m = 8;
  while (m > 1 && double(m / 2) / 8 >= keep) m /= 2;
  info.scale_num = unsigned(m);
  info.scale_denom = 8;
  // cairo's RGB24 byte order on a little-endian machine; the decoder gives CMYK only as CMYK,
  // which readRow turns into the same order.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  if (cmyk && info.num_components != 4) longjmp(error.jump, 1);
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  const int sw = int(info.output_width), sh = int(info.output_height);
  const int tw = std::max(1, int(std::lround(fullW * keep))), th = std::max(1, int(std::lround(fullH * keep)));
  const bool blend = (tw != sw || th != sh) && 2 * tw >= sw && 2 * th >= sh;
  if (blend) {
    Cut part;
    part.w = tw;
    part.h = th;
    if (cut && cover.width > 0 && cover.height > 0) part = centredCut(tw, th, shownBox(fullW, fullH, keep, cover));
    int srcX = 0;
    if (part.cuts()) {
      // The decoder's columns under the part, and a block's width to spare on each side so
      // that the decoder's own smoothing at the edges of what it reads stays outside it.
      const int lo = std::max(0, int(std::floor((part.x + 0.5) * sw / tw - 0.5)) - 16);
      const int hi = std::min(sw - 1, int(std::ceil((part.x + part.w - 0.5) * sw / tw - 0.5)) + 17);
      JDIMENSION x = JDIMENSION(lo), width = JDIMENSION(hi - lo + 1);
      if (width < JDIMENSION(sw)) {
        jpeg_crop_scanline(&info, &x, &width);
        srcX = int(x);
      }
    }
    surface = ImageSurface::create(CAIRO_FORMAT_RGB24, part.w, part.h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) longjmp(error.jump, 1);
    cairo_surface_flush(surface);
    rows = static_cast<unsigned char*>(
        std::malloc(std::size_t(info.output_width) * 8 + std::size_t(part.w) * 3 * sizeof(int)));
    if (!rows) longjmp(error.jump, 1);
    readBlended(info, sw, srcX, rows, cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                tw, th, part);
    std::free(rows);
    rows = nullptr;
    if (part.cuts()) {
      applied = part;
      // The rows below the part are never read.
      jpeg_abort_decompress(&info);
    } else {
      jpeg_finish_decompress(&info);
    }
  } else {
    surface = ImageSurface::create(CAIRO_FORMAT_RGB24, sw, sh);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) longjmp(error.jump, 1);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (info.output_scanline < info.output_height) readRow(info, data + size_t(info.output_scanline) * stride);
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(surface);
  return surface;
}

// A copy of surface scaled to w x h. Reductions to half or more look the same with the fast
// filter; stronger ones need the better one.
cairo_surface_t* scaled(cairo_surface_t* surface, int w, int h) {
  const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
  cairo_surface_t* small = ImageSurface::create(cairo_image_surface_get_format(surface), w, h);
  cairo_t* cr = cairo_create(small);
  cairo_scale(cr, double(w) / sw, double(h) / sh);
  cairo_set_source_surface(cr, surface, 0, 0);
  const bool mild = 2 * w >= sw && 2 * h >= sh;
  cairo_pattern_set_filter(cairo_get_source(cr), mild ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return small;
}

// The part cut of surface, in a surface of its own (the old one is freed); null without memory.
cairo_surface_t* cutOut(cairo_surface_t* surface, const Cut& cut) {
  cairo_surface_t* part = ImageSurface::create(cairo_image_surface_get_format(surface), cut.w, cut.h);
  if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(part);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(part);
  cairo_set_source_surface(cr, surface, -cut.x, -cut.y);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return part;
}

// Where a cut of a picture stored w x h lies once the picture stands upright.
Cut uprightCut(const Cut& cut, int orientation, int w, int h) {
  const cairo_matrix_t m = uprightTransform(orientation, w, h);
  double x0 = cut.x, y0 = cut.y, x1 = cut.x + cut.w, y1 = cut.y + cut.h;
  cairo_matrix_transform_point(&m, &x0, &y0);
  cairo_matrix_transform_point(&m, &x1, &y1);
  Cut upright;
  upright.x = int(std::lround(std::min(x0, x1)));
  upright.y = int(std::lround(std::min(y0, y1)));
  upright.w = int(std::lround(std::fabs(x1 - x0)));
  upright.h = int(std::lround(std::fabs(y1 - y0)));
  return upright;
}

// A PNG being read: what the reader changes lives here, not in the reading function's own
// variables, so that it holds after libpng jumps back on an error.
struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  cairo_surface_t* surface = nullptr;
  std::vector<png_bytep> rows;
  std::string error;
  ~PngRead() {
    png_destroy_read_struct(&png, &info, nullptr);
    if (surface) cairo_surface_destroy(surface);
  }
};

void pngFail(png_structp png, png_const_charp message) {
  static_cast<PngRead*>(png_get_error_ptr(png))->error = message ? message : "broken";
  png_longjmp(png, 1);
}

void pngWarn(png_structp, png_const_charp) {}

// PNG through libpng itself, straight into the surface, read as cairo reads it (no gamma
// change; 16 bits cut to 8; grey, palette and transparency expanded), premultiplied.
cairo_surface_t* decodePng(FILE* f, bool& hasAlpha, std::string& error) {
  std::rewind(f);
  auto state = std::make_unique<PngRead>();
  PngRead* const r = state.get();
  r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r, pngFail, pngWarn);
  if (r->png) r->info = png_create_info_struct(r->png);
  if (!r->png || !r->info) {
    error = "no memory for the picture";
    return nullptr;
  }
  if (setjmp(png_jmpbuf(r->png))) {
    error = "can not be decoded: " + r->error;
    return nullptr;
  }
  png_init_io(r->png, f);
  png_read_info(r->png, r->info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(r->png, r->info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
  if (!ImageHeader::withinBudget(w, h)) png_error(r->png, "larger than its header said");
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r->png);
  if (colorType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(r->png);
  const bool transparency = png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0;
  if (transparency) png_set_tRNS_to_alpha(r->png);
  if (depth == 16) png_set_strip_16(r->png);
  if (depth < 8) png_set_packing(r->png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r->png);
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(r->png);
  png_set_filler(r->png, 0xff, PNG_FILLER_AFTER);
  png_set_bgr(r->png);  // B, G, R, A: cairo's ARGB32 on a little-endian machine
  png_read_update_info(r->png, r->info);
  if (png_get_rowbytes(r->png, r->info) != std::size_t(w) * 4) png_error(r->png, "an unexpected row layout");
  hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
  r->surface = ImageSurface::create(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, int(w), int(h));
  if (cairo_surface_status(r->surface) != CAIRO_STATUS_SUCCESS) png_error(r->png, "no memory for the picture");
  unsigned char* data = cairo_image_surface_get_data(r->surface);
  const int stride = cairo_image_surface_get_stride(r->surface);
  r->rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) r->rows[y] = data + std::size_t(y) * std::size_t(stride);
  png_read_image(r->png, r->rows.data());
  png_read_end(r->png, nullptr);
  // cairo wants colours premultiplied by their alpha.
  if (hasAlpha) {
    auto mul = [](uint32_t c, uint32_t a) {
      const uint32_t t = c * a + 0x80;
      return (t + (t >> 8)) >> 8;
    };
    for (png_uint_32 y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(r->rows[y]);
      for (png_uint_32 x = 0; x < w; ++x) {
        const uint32_t p = row[x], a = p >> 24;
        if (a == 255) continue;
        row[x] = (a << 24) | (mul((p >> 16) & 255, a) << 16) | (mul((p >> 8) & 255, a) << 8) | mul(p & 255, a);
      }
    }
  }
  cairo_surface_mark_dirty(r->surface);
  cairo_surface_t* surface = r->surface;
  r->surface = nullptr;
  return surface;
}

// Other formats (BMP, WebP) through the decoder the platform installed, if any.
cairo_surface_t* decodeOther(FILE* f, bool& hasAlpha, std::string& error) {
  std::rewind(f);
  const OtherPictureFormats::Decoder decode = OtherPictureFormats::decoder();
  if (!decode) {
    error = "can not be decoded here: no decoder for its format";
    return nullptr;
  }
  return decode(f, hasAlpha, error);
}

}  // namespace

Texture2D* Texture2D::createFromFile(const std::string& fullPath, int maxSide, const Size& cover, bool cut) {
  Decoded decoded = decode(fullPath, maxSide, cover, cut);
  return decoded.surface ? createFromDecoded(decoded, fullPath) : nullptr;
}

Texture2D* Texture2D::createFromDecoded(const Decoded& decoded, const std::string& fullPath) {
  Texture2D* t = createWithSurface(decoded.surface, decoded.contentSize);
  t->mHasAlpha = decoded.hasAlpha;
  t->mPath = fullPath;
  if (decoded.wholeW > 0 && decoded.wholeH > 0) {
    t->mWholeWide = decoded.wholeW;
    t->mWholeHigh = decoded.wholeH;
    t->mCutX = decoded.cutX;
    t->mCutY = decoded.cutY;
    t->mStoredScale = decoded.contentSize.width > 0 ? float(decoded.wholeW) / decoded.contentSize.width : 1;
  }
  return t;
}

bool Texture2D::canDecode(const std::string& fullPath) {
  Decoded decoded = decode(fullPath, 64, Size());
  if (!decoded.surface) return false;
  cairo_surface_destroy(decoded.surface);
  return true;
}

Texture2D::Decoded Texture2D::decode(const std::string& fullPath, int maxSide, const Size& cover, bool cut) {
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
  result = decodeStream(f, maxSide, cover, cut);
  std::fclose(f);
  if (!result.surface && !result.error.empty()) result.error = fullPath + ": " + result.error;
  return result;
}

Texture2D::Decoded Texture2D::decodeStream(FILE* f, int maxSide, const Size& cover, bool cut) {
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
  // A cut is never larger than its box (the screen), however large the whole picture is at
  // that scale: the longest side kept does not bound it, so that it is drawn as it is.
  if (cut && cover.width > 0 && cover.height > 0) maxSide = 0;
  if (header.format == ImageHeader::Format::Jpeg) {
    int fullW = 0, fullH = 0;
    // A box to cover is given upright; the picture is decoded as stored.
    const Size storedCover = header.turnsQuarter() ? Size(cover.height, cover.width) : cover;
    Cut part;
    cairo_surface_t* surface = decodeJpegKept(f, maxSide, storedCover, cut, fullW, fullH, part);
    std::rewind(f);
    if (surface) {
      const double keep = keepScale(fullW, fullH, maxSide, storedCover);
      int tw = std::max(1, int(std::lround(fullW * keep))), th = std::max(1, int(std::lround(fullH * keep)));
      if (!part.cuts()) {
        // Not cut while decoding: decoded at the kept size already, or scaled to it here.
        if (cairo_image_surface_get_width(surface) != tw || cairo_image_surface_get_height(surface) != th) {
          cairo_surface_t* exact = scaled(surface, tw, th);
          cairo_surface_destroy(surface);
          surface = exact;
        }
        if (cut && storedCover.width > 0 && storedCover.height > 0)
          part = centredCut(tw, th, shownBox(fullW, fullH, keep, storedCover));
        if (part.cuts()) surface = cutOut(surface, part);
      }
      // A camera's portrait photo is stored on its side with a tag saying so.
      if (surface) surface = standUpright(surface, header.orientation);
      if (!surface) {
        result.error = "no memory for the picture";
        return result;
      }
      if (part.cuts()) {
        const Cut upright = uprightCut(part, header.orientation, tw, th);
        result.cutX = upright.x;
        result.cutY = upright.y;
        result.wholeW = header.turnsQuarter() ? th : tw;
        result.wholeH = header.turnsQuarter() ? tw : th;
      }
      result.surface = surface;
      result.contentSize = header.turnsQuarter() ? Size{float(fullH), float(fullW)} : Size{float(fullW), float(fullH)};
      result.hasAlpha = false;
      return result;
    }
    // Refused for its size: not handed to the general decoder either.
    if (fullW > 0 && !ImageHeader::withinBudget(fullW, fullH)) {
      result.error = "the decoder reads a size over the budget";
      return result;
    }
  }
  bool hasAlpha = false;
  cairo_surface_t* surface = header.format == ImageHeader::Format::Png ? decodePng(f, hasAlpha, result.error)
                                                                       : decodeOther(f, hasAlpha, result.error);
  if (!surface) return result;
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  Size contentSize{float(w), float(h)};
  // Keep very large pictures downscaled: decoding cost is paid once, and every frame
  // afterwards draws the small copy.
  // A mild reduction of a small picture saves little and would blur it twice (here and when
  // drawn), so only maxSide or a strong reduction makes a smaller copy.
  double keep = keepScale(w, h, maxSide, cover);
  const bool overMax = maxSide > 0 && std::max(w, h) > maxSide;
  if (keep < 1 && (overMax || keep < 0.5)) {
    cairo_surface_t* small =
        scaled(surface, std::max(1, int(std::lround(w * keep))), std::max(1, int(std::lround(h * keep))));
    cairo_surface_destroy(surface);
    surface = small;
  }
  if (cut && cover.width > 0 && cover.height > 0) {
    // The box in the kept pixels: the picture is drawn so that it just covers it.
    const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
    const Cut part = centredCut(sw, sh, shownBox(w, h, double(sw) / w, cover));
    if (part.cuts()) {
      surface = cutOut(surface, part);
      if (!surface) {
        result.error = "no memory for the picture";
        return result;
      }
      result.cutX = part.x;
      result.cutY = part.y;
      result.wholeW = sw;
      result.wholeH = sh;
    }
  }
  result.surface = surface;
  result.contentSize = contentSize;
  result.hasAlpha = hasAlpha;
  return result;
}

}  // namespace eng
