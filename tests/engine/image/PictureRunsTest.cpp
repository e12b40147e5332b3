// Pictures painted straight into the frame (by runs, band by band) must give exactly what
// cairo's OVER gives: over a busy background, at the frame's edges, under rectangle clips and
// under clips that are not rectangles, with cairo drawing in between, for pictures with and
// without alpha.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "engine/image/PictureRuns.h"
#include "engine/scene/Renderer.h"
#include "tests/support/SurfacePixels.h"

namespace {

using namespace eng;

constexpr int kFrameW = 301, kFrameH = 1207;  // several bands tall, rows not a multiple of 8

// Stretches of clear, opaque and translucent pixels of every length from 1 to 40, at random,
// premultiplied as cairo keeps them.
cairo_surface_t* mixedPicture(int w, int h, unsigned seed) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  std::mt19937 random(seed);
  auto* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < w;) {
      const int kind = int(random() % 3), length = 1 + int(random() % 40);
      for (int i = 0; i < length && x < w; ++i, ++x) {
        const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
        const uint32_t r = random() % (a + 1), g = random() % (a + 1), b = random() % (a + 1);
        row[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// An RGB24 picture; its unused byte is left as `fourth` (0xff, or anything).
cairo_surface_t* plainPicture(int w, int h, unsigned seed, bool anyFourthByte) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  std::mt19937 random(seed);
  auto* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < w; ++x) row[x] = (anyFourthByte ? uint32_t(random()) : 0xff000000u) | (random() & 0xffffff);
  }
  cairo_surface_mark_dirty(s);
  return s;
}

using testsupport::surfacePixels;

struct Paint {
  cairo_surface_t* picture;
  int x, y;
  float alpha;
};

// What the same paints give through cairo alone, from a black frame.
std::vector<uint32_t> throughCairo(const std::vector<Paint>& paints, const std::function<void(cairo_t*)>& clip) {
  cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrameW, kFrameH);
  cairo_t* cr = cairo_create(frame);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  for (std::size_t i = 0; i < paints.size(); ++i) {
    cairo_save(cr);
    if (i > 0 && clip) clip(cr);  // the background whole, the rest under the clip
    cairo_set_source_surface(cr, paints[i].picture, paints[i].x, paints[i].y);
    cairo_paint_with_alpha(cr, paints[i].alpha);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  std::vector<uint32_t> pixels = surfacePixels(frame);
  cairo_surface_destroy(frame);
  return pixels;
}

std::vector<uint32_t> throughRenderer(Renderer& renderer, const std::vector<Paint>& paints,
                                      const std::function<void(cairo_t*)>& clip) {
  renderer.begin(kFrameW, kFrameH, Size(kFrameW, kFrameH));
  // Taken once, as a clipping node does: paints held back pile up across clips and bands.
  cairo_t* cr = renderer.context();
  for (std::size_t i = 0; i < paints.size(); ++i) {
    cairo_save(cr);
    if (i > 0 && clip) clip(cr);
    renderer.paintPicture(paints[i].picture, paints[i].x, paints[i].y, paints[i].alpha);
    cairo_restore(cr);
  }
  renderer.end();
  return surfacePixels(renderer.surface());
}

int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

class PictureRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    background = plainPicture(kFrameW, kFrameH, 7, false);
    mixed = mixedPicture(173, 211, 11);
    garbageFourth = plainPicture(97, 89, 13, true);
  }
  void TearDown() override {
    for (cairo_surface_t* s : {background, mixed, garbageFourth}) cairo_surface_destroy(s);
  }
  cairo_surface_t* background = nullptr;
  cairo_surface_t* mixed = nullptr;
  cairo_surface_t* garbageFourth = nullptr;
};

TEST_F(PictureRunsTest, PaintsLookAsCairosOverPixelForPixel) {
  auto rect = [](double x, double y, double w, double h) {
    return [=](cairo_t* cr) {
      cairo_rectangle(cr, x, y, w, h);
      cairo_clip(cr);
    };
  };
  const struct Case {
    const char* name;
    std::function<void(cairo_t*)> clip;
  } cases[] = {{"no clip", nullptr},
               {"one rectangle", rect(20, 500, 150, 300)},
               {"two rectangles",
                [](cairo_t* cr) {
                  cairo_rectangle(cr, 0, 0, 100, 700);
                  cairo_rectangle(cr, 150, 650, 151, 557);
                  cairo_clip(cr);
                }},
               {"a rectangle off whole pixels", rect(10.5, 100.25, 200, 900)},
               {"a disc", [](cairo_t* cr) {
                  cairo_arc(cr, 150, 600, 140, 0, 6.3);
                  cairo_clip(cr);
                }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Inside, across every edge of the frame, wholly off it, faded, and a picture without alpha.
    const std::vector<Paint> paints = {{background, 0, 0, 1},        {mixed, 40, 300, 1}, {mixed, -60, -50, 1},
                                       {mixed, 200, 1100, 1},        {mixed, 500, 20, 1}, {mixed, 60, 560, 0.5f},
                                       {garbageFourth, 150, 640, 1}, {mixed, 100, 620, 1}};
    Renderer renderer;
    EXPECT_EQ(differingPixels(throughRenderer(renderer, paints, c.clip), throughCairo(paints, c.clip)), 0);
  }
}

TEST_F(PictureRunsTest, CairoDrawingInBetweenKeepsItsPlaceInTheOrder) {
  Renderer renderer;
  renderer.begin(kFrameW, kFrameH, Size(kFrameW, kFrameH));
  renderer.paintPicture(mixed, 10, 10, 1);
  cairo_t* cr = renderer.context();
  cairo_set_source_rgb(cr, 0.2, 0.9, 0.3);
  cairo_rectangle(cr, 50, 50, 100, 100);
  cairo_fill(cr);
  renderer.paintPicture(mixed, 90, 90, 1);
  renderer.end();

  cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrameW, kFrameH);
  cr = cairo_create(frame);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, mixed, 10, 10);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.2, 0.9, 0.3);
  cairo_rectangle(cr, 50, 50, 100, 100);
  cairo_fill(cr);
  cairo_set_source_surface(cr, mixed, 90, 90);
  cairo_paint(cr);
  cairo_destroy(cr);
  EXPECT_EQ(differingPixels(surfacePixels(renderer.surface()), surfacePixels(frame)), 0);
  cairo_surface_destroy(frame);
}

TEST_F(PictureRunsTest, OnlyTheChangedAreaIsClearedAndDrawnAgain) {
  Renderer renderer;
  renderer.begin(kFrameW, kFrameH, Size(kFrameW, kFrameH));
  renderer.paintPicture(background, 0, 0, 1);
  renderer.end();
  const std::vector<uint32_t> before = surfacePixels(renderer.surface());
  const Rect area(30, 40, 50, 60);
  renderer.begin(kFrameW, kFrameH, Size(kFrameW, kFrameH), &area);
  renderer.paintPicture(mixed, 0, 0, 1);  // covers the area, not opaque: the area is cleared first
  renderer.end();
  const std::vector<uint32_t> after = surfacePixels(renderer.surface());
  const auto* runs = PictureRuns::of(mixed);
  ASSERT_NE(runs, nullptr);
  const std::vector<uint32_t> picture = surfacePixels(mixed);
  for (int y = 0; y < kFrameH; ++y) {
    for (int x = 0; x < kFrameW; ++x) {
      const std::size_t i = std::size_t(y) * kFrameW + x;
      const bool inside = x >= 30 && x < 80 && y >= 40 && y < 100;
      uint32_t expected = before[i];
      if (inside) {
        uint32_t black = 0xff000000u;
        blendOver(&black, &picture[std::size_t(y) * 173 + x], 1);
        expected = black;
      }
      ASSERT_EQ(after[i], expected) << x << "," << y;
    }
  }
}

TEST(PictureRunsLayout, LongClearStretchesAreSkippedAndLongOpaqueOnesCopied) {
  // One row: 30 clear, 40 opaque, 3 translucent, 60 clear, 2 opaque, 10 clear.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 145, 1);
  auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  int x = 0;
  for (auto [count, pixel] : std::vector<std::pair<int, uint32_t>>{
           {30, 0}, {40, 0xff102030u}, {3, 0x80101010u}, {60, 0}, {2, 0xffffffffu}, {10, 0}})
    for (int i = 0; i < count; ++i) row[x++] = pixel;
  cairo_surface_mark_dirty(s);
  const PictureRuns* runs = PictureRuns::of(s);
  ASSERT_NE(runs, nullptr);
  const std::vector<PictureRuns::Run> r = runs->row(0);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(r[0].opaque);
  EXPECT_EQ(r[0].x, 30);
  EXPECT_EQ(r[0].length, 40);
  EXPECT_FALSE(r[1].opaque);
  EXPECT_EQ(r[1].x, 70);
  EXPECT_LT(r[1].x + r[1].length, 133);  // the 60 clear pixels are not blended
  EXPECT_FALSE(r[2].opaque);             // two opaque pixels are cheaper blended
  EXPECT_EQ(r[2].x, 133);
  EXPECT_EQ(PictureRuns::of(s), runs);  // kept with the picture
  cairo_surface_destroy(s);
}

// The vector loops take 8 pixels a step, then 4, then one: every length up to a few steps, from
// starts that are not a step's, against cairo's OVER of the same row. Channels above their
// alpha (no premultiplied pixel has them, a damaged picture may) must be held at 255 as cairo
// holds them, not wrap.
TEST(PictureRunsBlend, EveryLengthAndStartBlendsAsCairo) {
  constexpr int kWidth = 48;
  std::mt19937 random(5);
  std::vector<uint32_t> src(kWidth), frame(kWidth);
  for (int i = 0; i < kWidth; ++i) {
    const uint32_t a = i % 7 == 0 ? 0 : i % 7 == 1 ? 255 : random() % 256;
    const bool over = i % 5 == 0 && a > 0;  // channels above the alpha
    const uint32_t top = over ? 255 : a;
    src[std::size_t(i)] = (a << 24) | ((random() % (top + 1)) << 16) | ((random() % (top + 1)) << 8) |
                          (over ? 0xf0 + random() % 16 : random() % (top + 1));
    frame[std::size_t(i)] = 0xff000000u | (random() & 0xffffff);
  }
  auto surfaceOf = [](std::vector<uint32_t>& pixels, cairo_format_t format) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), format,
                                               int(pixels.size()), 1, int(pixels.size() * 4));
  };
  for (int from = 0; from < 4; ++from) {
    for (int n = 0; from + n <= kWidth; ++n) {
      SCOPED_TRACE(testing::Message() << "from " << from << ", " << n << " pixels");
      std::vector<uint32_t> expected = frame, blended = frame, copied = frame;
      std::vector<uint32_t> picture(src.begin() + from, src.begin() + from + n);
      if (n > 0) {
        cairo_surface_t* target = surfaceOf(expected, CAIRO_FORMAT_ARGB32);
        cairo_surface_t* source = surfaceOf(picture, CAIRO_FORMAT_ARGB32);
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, source, from, 0);
        cairo_rectangle(cr, from, 0, n, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(source);
        cairo_surface_destroy(target);
      }
      blendOver(blended.data() + from, src.data() + from, n);
      EXPECT_EQ(blended, expected);
      copyOpaque(copied.data() + from, src.data() + from, n);
      for (int i = 0; i < kWidth; ++i) {
        const bool inside = i >= from && i < from + n;
        ASSERT_EQ(copied[std::size_t(i)], inside ? src[std::size_t(i)] | 0xff000000u : frame[std::size_t(i)]) << i;
      }
    }
  }
}

// Every alpha of the picture (a row each) over every value of the frame's channels (a column
// each): every product the blend divides by 255 comes up, in runs of 13 pixels so that the
// wide step, the narrow one and the pixel-by-pixel end all see all of them.
TEST(PictureRunsBlend, EveryAlphaOverEveryChannelBlendsAsCairo) {
  constexpr int kSide = 256, kRun = 13;
  std::vector<uint32_t> src(kSide * kSide), blended(kSide * kSide), expected;
  for (uint32_t a = 0; a < kSide; ++a) {
    for (uint32_t v = 0; v < kSide; ++v) {
      src[a * kSide + v] = (a << 24) | ((a * 3 / 4) << 16) | ((a / 2) << 8) | (v % (a + 1));
      blended[a * kSide + v] = (v << 24) | (v << 16) | ((v * 5 / 7) << 8) | (v / 3);
    }
  }
  expected = blended;
  cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(expected.data()),
                                                                CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
  cairo_surface_t* source = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(src.data()),
                                                                CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
  cairo_t* cr = cairo_create(target);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(source);
  cairo_surface_destroy(target);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; x += kRun) {
      const std::size_t at = std::size_t(y) * kSide + std::size_t(x);
      blendOver(blended.data() + at, src.data() + at, std::min(kRun, kSide - x));
    }
  }
  for (int i = 0; i < kSide * kSide; ++i)
    ASSERT_EQ(blended[std::size_t(i)], expected[std::size_t(i)]) << "alpha " << i / kSide << ", channels " << i % kSide;
}

}  // namespace
