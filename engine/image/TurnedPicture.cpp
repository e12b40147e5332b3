#include "engine/image/TurnedPicture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/image/PictureRuns.h"
#include "engine/image/PixelTarget.h"

namespace eng {
namespace {

// A number in the compositor's 16.16 fixed point, rounded as cairo hands its matrices over.
int64_t fixed(double v) { return int64_t(std::lround(v * 65536.0)); }

// A transform as cairo hands it to its compositor: in 16.16 fixed point, with an integer shift
// of the pixel grid split off (to keep the numbers small) and the translation nudged so that
// the rounded transform agrees with the exact one at the middle of the drawn extent.
struct FixedTransform {
  int64_t xx = 0, xy = 0, yx = 0, yy = 0, x0 = 0, y0 = 0;
  int shiftX = 0, shiftY = 0;  // added to a pixel's coordinates before transforming
  // A point (16.16) transformed, rounded as the compositor rounds.
  static int64_t apply(int64_t px, int64_t py, int64_t mx, int64_t my, int64_t m0) {
    const int64_t hi = mx * (px >> 16) + my * (py >> 16) + m0, lo = mx * (px & 0xffff) + my * (py & 0xffff);
    return hi + ((lo + 0x8000) >> 16);
  }
  int64_t u(int64_t px, int64_t py) const { return apply(px, py, xx, xy, x0); }
  int64_t v(int64_t px, int64_t py) const { return apply(px, py, yx, yy, y0); }
};

// Of a transform from the target's device pixels to picture pixels; (xc, yc) is the middle
// of the extent drawn.
FixedTransform compositorTransform(AffineTransform inv, double xc, double yc) {
  FixedTransform f;
  if (inv.tx != 0 || inv.ty != 0) {
    // The shift that leaves the smallest translation.
    double tx = inv.tx, ty = inv.ty, norm = std::max(std::fabs(tx), std::fabs(ty));
    for (int i = -1; i < 2; i += 2) {
      for (int j = -1; j < 2; j += 2) {
        const double den = (inv.a + i) * (inv.d + j) - inv.c * inv.b;
        if (std::fabs(den) < std::numeric_limits<double>::epsilon()) continue;
        const double x = (inv.c * inv.ty - (inv.d + j) * inv.tx) / den,
                     y = (inv.b * inv.tx - (inv.a + i) * inv.ty) / den;
        const double n = std::max(std::fabs(x), std::fabs(y));
        if (norm > n) norm = n, tx = x, ty = y;
      }
    }
    tx = std::floor(tx);
    ty = std::floor(ty);
    f.shiftX = int(-tx);
    f.shiftY = int(-ty);
    inv.tx += inv.a * tx + inv.c * ty;
    inv.ty += inv.b * tx + inv.d * ty;
  }
  f.xx = fixed(inv.a), f.xy = fixed(inv.c), f.yx = fixed(inv.b), f.yy = fixed(inv.d);
  f.x0 = fixed(inv.tx), f.y0 = fixed(inv.ty);
  const AffineTransform back = inv.inverse();
  for (int i = 0; i < 5; ++i) {
    const int64_t cx = fixed(xc), cy = fixed(yc);
    const double x = double(f.u(cx, cy)) / 65536.0, y = double(f.v(cx, cy)) / 65536.0;
    const double ex = back.a * x + back.c * y + back.tx - xc, ey = back.b * x + back.d * y + back.ty - yc;
    const int64_t dx = fixed(inv.a * ex + inv.c * ey), dy = fixed(inv.b * ex + inv.d * ey);
    f.x0 -= dx;
    f.y0 -= dy;
    if (dx == 0 && dy == 0) break;
  }
  return f;
}

// Picture pixel (x, y), clear outside the picture.
uint32_t texel(const uint8_t* pixels, int stride, int w, int h, int x, int y) {
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  uint32_t p;
  std::memcpy(&p, pixels + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4, 4);
  return p;
}

// The four neighbours weighed by 8-bit distances (weights summing to 65536), each channel
// rounded down: as the compositor interpolates.
uint32_t interpolate(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty) {
  const uint32_t wxy = uint32_t(distx * disty), wxiy = uint32_t(distx * (256 - disty)),
                 wixy = uint32_t((256 - distx) * disty), wixiy = uint32_t((256 - distx) * (256 - disty));
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = ((tl >> shift) & 0xff) * wixiy + ((tr >> shift) & 0xff) * wxiy +
                         ((bl >> shift) & 0xff) * wixy + ((br >> shift) & 0xff) * wxy;
    out |= (sum >> 16) << shift;
  }
  return out;
}

// Each channel times m / 255, in the compositor's rounding.
uint32_t scaled(uint32_t p, unsigned m) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    unsigned t = ((p >> shift) & 0xff) * m + 0x80;
    out |= ((t + (t >> 8)) >> 8) << shift;
  }
  return out;
}

}  // namespace

bool TurnedPicture::paint(cairo_t* cr, cairo_surface_t* picture, const AffineTransform& toDevice) {
  const AffineTransform& m = toDevice;
  const double det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det) || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return false;
  if (paintStraight(cr, picture, toDevice)) return true;
  cairo_save(cr);
  const cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
  cairo_set_matrix(cr, &cm);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture));
  cairo_fill(cr);
  cairo_restore(cr);
  return false;
}

bool TurnedPicture::paintStraight(cairo_t* cr, cairo_surface_t* picture, const AffineTransform& toDevice) {
  if (cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
    return false;
  const AffineTransform& m = toDevice;
  PixelTarget target(cr);
  if (!target.usable()) return false;
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  if (w <= 0 || h <= 0) return true;
  // A box whose edges run along the pixel grid once in cairo's fixed point is filled by cairo
  // as boxes, with coverage of their own: cairo's compositor draws those (quickly) itself.
  {
    long fx[4], fy[4];
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(float(w), 0), Vec2(float(w), float(h)), Vec2(0, float(h))};
    for (int i = 0; i < 4; ++i) {
      fx[i] = std::lround((m.a * corners[i].x + m.c * corners[i].y + m.tx) * 256);
      fy[i] = std::lround((m.b * corners[i].x + m.d * corners[i].y + m.ty) * 256);
    }
    bool rectilinear = true;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      rectilinear = rectilinear && (fx[i] == fx[j] || fy[i] == fy[j]);
    }
    if (rectilinear) return false;
  }

  // The box's extent on the target, within the clip's.
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
  for (Vec2 corner : {Vec2(0, 0), Vec2(float(w), 0), Vec2(0, float(h)), Vec2(float(w), float(h))}) {
    const double x = m.a * corner.x + m.c * corner.y + m.tx, y = m.b * corner.x + m.d * corner.y + m.ty;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  PixelBox reach;
  reach.x0 = target.width(), reach.y0 = target.height();
  for (const PixelBox& b : target.clip())
    reach.x0 = std::min(reach.x0, b.x0), reach.y0 = std::min(reach.y0, b.y0), reach.x1 = std::max(reach.x1, b.x1),
    reach.y1 = std::max(reach.y1, b.y1);
  const int ox = target.offsetX(), oy = target.offsetY();
  if (!(maxX - minX < 1e6 && maxY - minY < 1e6)) return false;
  PixelBox box;
  box.x0 = std::max(reach.x0, int(std::floor(minX)) + ox - 1);
  box.y0 = std::max(reach.y0, int(std::floor(minY)) + oy - 1);
  box.x1 = std::min(reach.x1, int(std::ceil(maxX)) + ox + 1);
  box.y1 = std::min(reach.y1, int(std::ceil(maxY)) + oy + 1);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return true;

  // How much of each pixel the box covers, from cairo's own rasteriser: the box filled
  // solid into a mask laid over those pixels (an integer shift of the same shape).
  const int bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  const int maskStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, bw);
  mCoverage.assign(std::size_t(maskStride) * std::size_t(bh), 0);
  {
    cairo_surface_t* mask = cairo_image_surface_create_for_data(mCoverage.data(), CAIRO_FORMAT_A8, bw, bh, maskStride);
    cairo_t* mcr = cairo_create(mask);
    cairo_set_antialias(mcr, cairo_get_antialias(cr));
    const cairo_matrix_t shifted{m.a, m.b, m.c, m.d, m.tx + ox - box.x0, m.ty + oy - box.y0};
    cairo_set_matrix(mcr, &shifted);
    cairo_rectangle(mcr, 0, 0, w, h);
    cairo_fill(mcr);
    cairo_destroy(mcr);
    cairo_surface_flush(mask);
    cairo_surface_destroy(mask);
  }

  const int ex0 = std::max(reach.x0, int(std::floor(minX)) + ox), ex1 = std::min(reach.x1, int(std::ceil(maxX)) + ox);
  const int ey0 = std::max(reach.y0, int(std::floor(minY)) + oy), ey1 = std::min(reach.y1, int(std::ceil(maxY)) + oy);
  const FixedTransform f = compositorTransform(m.inverse(), ex0 - ox + (ex1 - ex0) / 2., ey0 - oy + (ey1 - ey0) / 2.);
  const uint8_t* pixels = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  mRow.resize(std::size_t(bw));
  bool wrote = false;
  for (const PixelBox& clip : target.clip()) {
    const int cx0 = std::max(clip.x0, box.x0), cx1 = std::min(clip.x1, box.x1);
    const int cy0 = std::max(clip.y0, box.y0), cy1 = std::min(clip.y1, box.y1);
    for (int y = cy0; y < cy1; ++y) {
      const uint8_t* cover = mCoverage.data() + std::size_t(y - box.y0) * std::size_t(maskStride) - box.x0;
      for (int x = cx0; x < cx1;) {
        if (!cover[x]) {
          ++x;
          continue;
        }
        const int from = x;
        const int64_t px = (int64_t(x - ox + f.shiftX) << 16) + 0x8000,
                      py = (int64_t(y - oy + f.shiftY) << 16) + 0x8000;
        int64_t u = f.u(px, py), v = f.v(px, py);
        for (; x < cx1 && cover[x]; ++x, u += f.xx, v += f.yx) {
          const int64_t su = u - 0x8000, sv = v - 0x8000;
          const int tx = int(su >> 16), ty = int(sv >> 16);
          // 7 bits of each distance, as the compositor keeps, widened to 8.
          const int dx = int((su >> 9) & 0x7f) << 1, dy = int((sv >> 9) & 0x7f) << 1;
          const uint32_t p =
              interpolate(texel(pixels, stride, w, h, tx, ty), texel(pixels, stride, w, h, tx + 1, ty),
                          texel(pixels, stride, w, h, tx, ty + 1), texel(pixels, stride, w, h, tx + 1, ty + 1), dx, dy);
          mRow[std::size_t(x - from)] = cover[x] == 0xff ? p : scaled(p, cover[x]);
        }
        blendOver(target.row(y) + from, mRow.data(), x - from);
        wrote = true;
      }
    }
  }
  if (wrote) target.wrote();
  return true;
}

}  // namespace eng
