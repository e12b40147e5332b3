// A picture painted turned straight into the frame must give what cairo's fill of its box
// with the picture as a bilinear source gives: turned, stretched, mirrored and sheared, at
// sub-pixel positions, over a busy background, across the frame's edges, under rectangle
// clips (the same inside the box; now and then a sliver pixel along its edges differs); and
// it must leave to cairo what it cannot match, boxes along the pixel grid among them.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/image/TurnedPicture.h"
#include "tests/support/SurfacePixels.h"

namespace {

using namespace eng;
using testsupport::surfacePixels;

constexpr int kFrameW = 240, kFrameH = 200;

// Opaque, translucent and clear pixels at random, premultiplied; a hard opaque left edge as
// the segment picture has.
cairo_surface_t* picture(int w, int h, unsigned seed) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  std::mt19937 random(seed);
  auto* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < w; ++x) {
      const unsigned kind = x == 0 ? 1 : random() % 3;
      const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
      row[x] = (a << 24) | ((random() % (a + 1)) << 16) | ((random() % (a + 1)) << 8) | (random() % (a + 1));
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

cairo_surface_t* busyFrame() {
  cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrameW, kFrameH);
  std::mt19937 random(7);
  auto* data = cairo_image_surface_get_data(frame);
  for (int y = 0; y < kFrameH; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(frame));
    for (int x = 0; x < kFrameW; ++x) row[x] = 0xff000000u | (random() & 0xffffff);
  }
  cairo_surface_mark_dirty(frame);
  return frame;
}

struct Clip {
  const char* name;
  std::vector<cairo_rectangle_t> boxes;  // none: no clip
};

const Clip kClips[] = {
    {"none", {}},
    {"one rectangle", {{30, 20, 150, 120}}},
    {"two rectangles", {{0, 0, 90, 70}, {120, 90, 100, 100}}},
};

// Picture pixels to frame pixels: a turn by `degrees`, scales, a shear, then an offset.
AffineTransform placed(double degrees, double sx, double sy, double shear, double x, double y) {
  const double r = degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
  const AffineTransform turn{c, s, -s, c, x, y};
  return turn * AffineTransform{sx, 0, shear, sy, 0, 0};
}

void clipTo(cairo_t* cr, const Clip& clip) {
  for (const auto& b : clip.boxes) cairo_rectangle(cr, b.x, b.y, b.width, b.height);
  if (!clip.boxes.empty()) cairo_clip(cr);
}

// What the painter must match: cairo's fill of the picture's box with the picture as its source.
void cairoFill(cairo_t* cr, cairo_surface_t* pic, const AffineTransform& m) {
  const cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
  cairo_set_matrix(cr, &cm);
  cairo_set_source_surface(cr, pic, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(pic), cairo_image_surface_get_height(pic));
  cairo_fill(cr);
}

// The largest difference of any channel of two pixels.
int channelDifference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
  return worst;
}

TEST(TurnedPictureTest, GivesCairosFillOfTheBoxUnderEveryTransformAndClip) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> u(0, 1);
  TurnedPicture painter;
  for (const Clip& clip : kClips) {
    for (int i = 0; i < 40; ++i) {
      SCOPED_TRACE(std::string(clip.name) + ", case " + std::to_string(i));
      // One draw after another, so that every build sees the same cases.
      const int w = 20 + int(random() % 60);
      const int h = 8 + int(random() % 30);
      cairo_surface_t* pic = picture(w, h, unsigned(i));
      // Turns all round; stretches from a third to three times; a shear now and then; mirrored
      // on either axis; placed anywhere, partly off the frame too.
      auto next = [&]() { return u(random); };
      const double flipX = next() < 0.2 ? -1 : 1;
      const double sx = flipX * (0.3 + 2.7 * next());
      const double flipY = next() < 0.2 ? -1 : 1;
      const double sy = flipY * (0.3 + 2.7 * next());
      // Now and then a quarter turn exactly, which cairo fills as boxes of its own.
      const double degrees = i % 8 == 3 ? 90 * (i % 4) : 360 * next();
      const double shear = i % 5 == 0 ? next() - 0.5 : 0;
      const double x = -40 + (kFrameW + 80) * next();
      const double y = -40 + (kFrameH + 80) * next();
      const AffineTransform m = placed(degrees, sx, sy, shear, x, y);

      cairo_surface_t* expected = busyFrame();
      cairo_t* cr = cairo_create(expected);
      clipTo(cr, clip);
      cairoFill(cr, pic, m);
      cairo_destroy(cr);

      cairo_surface_t* drawn = busyFrame();
      cr = cairo_create(drawn);
      clipTo(cr, clip);
      painter.paint(cr, pic, m);
      cairo_destroy(cr);

      // The same sampling, coverage and rounding inside the box; along its edges cairo's
      // compositor now and then leaves a sliver pixel out or rounds a weight the other way.
      cairo_surface_t* untouched = busyFrame();
      const std::vector<uint32_t> got = surfacePixels(drawn), want = surfacePixels(expected),
                                  before = surfacePixels(untouched);
      cairo_surface_destroy(untouched);
      std::size_t painted = 0, off = 0, farOff = 0;
      int worst = 0;
      for (std::size_t k = 0; k < got.size(); ++k) {
        painted += want[k] != before[k];
        const int d = channelDifference(got[k], want[k]);
        off += d > 0;
        farOff += d > 2;
        worst = std::max(worst, d);
      }
      EXPECT_LE(off, painted / 10 + 16);
      EXPECT_LE(farOff, painted * 3 / 100 + 4);
      EXPECT_LE(worst, 64);
      cairo_surface_destroy(drawn);
      cairo_surface_destroy(expected);
      cairo_surface_destroy(pic);
    }
  }
}

// What it cannot draw straight is cairo's fill itself, pixel for pixel.
TEST(TurnedPictureTest, LeavesToCairoWhatItCannotDrawStraight) {
  cairo_surface_t* pic = picture(20, 10, 1);
  cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 10);
  auto roundClip = [](cairo_t* cr) {
    cairo_arc(cr, 100, 100, 50, 0, 2 * M_PI);
    cairo_clip(cr);
  };
  auto noClip = [](cairo_t*) {};
  struct Case {
    const char* name;
    cairo_surface_t* picture;
    AffineTransform m;
    std::function<void(cairo_t*)> clip;
  };
  const Case cases[] = {
      {"a round clip", pic, placed(30, 1, 1, 0, 100, 100), roundClip},
      {"a picture without alpha", rgb, placed(30, 1, 1, 0, 100, 100), noClip},
      {"edges along the pixel grid", pic, placed(90, 1.5, 0.7, 0, 100.3, 100.6), noClip},
  };
  TurnedPicture painter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cairo_surface_t* expected = busyFrame();
    cairo_t* cr = cairo_create(expected);
    c.clip(cr);
    cairoFill(cr, c.picture, c.m);
    cairo_destroy(cr);
    cairo_surface_t* drawn = busyFrame();
    cr = cairo_create(drawn);
    c.clip(cr);
    EXPECT_FALSE(painter.paint(cr, c.picture, c.m));
    cairo_destroy(cr);
    EXPECT_EQ(surfacePixels(drawn), surfacePixels(expected));
    cairo_surface_destroy(drawn);
    cairo_surface_destroy(expected);
  }
  // A box of no area: nothing at all.
  cairo_surface_t* frame = busyFrame();
  const std::vector<uint32_t> before = surfacePixels(frame);
  cairo_t* cr = cairo_create(frame);
  EXPECT_FALSE(painter.paint(cr, pic, AffineTransform{0, 0, 0, 0, 10, 10}));
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  EXPECT_EQ(surfacePixels(frame), before);
  cairo_surface_destroy(frame);
  cairo_surface_destroy(rgb);
  cairo_surface_destroy(pic);
}

}  // namespace
