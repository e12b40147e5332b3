// Image surfaces for large pictures: clear and usable as cairo's own at every size, and two of
// them never start at the same place in a page (a picture copied into a frame with the same
// offset would fall on the same cache sets row after row).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/image/ImageSurface.h"

namespace {

using eng::ImageSurface;

struct SizeCase {
  const char* name;
  cairo_format_t format;
  int w, h;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

const SizeCase kSizes[] = {
    {"Small", CAIRO_FORMAT_ARGB32, 40, 30},
    {"JustUnderTheMappedSize", CAIRO_FORMAT_ARGB32, 512, 1023},
    {"JustOverTheMappedSize", CAIRO_FORMAT_ARGB32, 512, 1025},
    {"Frame", CAIRO_FORMAT_ARGB32, 720, 1200},
    {"PictureWithoutAlpha", CAIRO_FORMAT_RGB24, 1081, 1921},
};

class ImageSurfaceTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageSurfaceTest, StartsClearAndDrawsAsCairosOwn) {
  const SizeCase& c = GetParam();
  cairo_surface_t* s = ImageSurface::create(c.format, c.w, c.h);
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), c.w);
  EXPECT_EQ(cairo_image_surface_get_height(s), c.h);
  EXPECT_EQ(cairo_image_surface_get_format(s), c.format);
  const int stride = cairo_image_surface_get_stride(s);
  EXPECT_EQ(stride, cairo_format_stride_for_width(c.format, c.w));
  const auto* data = cairo_image_surface_get_data(s);
  bool clear = true;
  for (int y = 0; y < c.h && clear; ++y)
    for (int x = 0; x < c.w * 4; ++x) clear = clear && data[std::size_t(y) * std::size_t(stride) + x] == 0;
  EXPECT_TRUE(clear);
  // The last row is writable to its end, through cairo.
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, c.h - 1, c.w, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  uint32_t last = 0;
  std::memcpy(&last, data + std::size_t(c.h - 1) * std::size_t(stride) + std::size_t(c.w - 1) * 4, 4);
  EXPECT_EQ(last & 0xffffff, 0xff0000u);
  cairo_surface_destroy(s);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageSurfaceTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageSurfaceOffsetTest, LargeSurfacesStartAtDifferentPlacesInTheirPages) {
  std::vector<cairo_surface_t*> surfaces;
  std::set<std::uintptr_t> offsets;
  for (int i = 0; i < 8; ++i) {
    surfaces.push_back(ImageSurface::create(CAIRO_FORMAT_ARGB32, 720, 1200));
    offsets.insert(reinterpret_cast<std::uintptr_t>(cairo_image_surface_get_data(surfaces.back())) % 4096);
  }
  EXPECT_EQ(offsets.size(), surfaces.size());
  for (auto* s : surfaces) cairo_surface_destroy(s);
}

}  // namespace
