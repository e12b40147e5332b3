#include "engine/image/ImageSurface.h"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace eng {
namespace {

// From this size on a surface is mapped on its own pages, given back to the system as soon as
// it goes.
constexpr std::size_t kLarge = std::size_t(2) << 20;

struct Mapping {
  void* base = nullptr;
  std::size_t length = 0;
};

const cairo_user_data_key_t kMappingKey{};

void unmap(void* data) {
  auto* m = static_cast<Mapping*>(data);
  munmap(m->base, m->length);
  delete m;
}

}  // namespace

cairo_surface_t* ImageSurface::create(cairo_format_t format, int w, int h) {
  const int stride = cairo_format_stride_for_width(format, w);
  if (w <= 0 || h <= 0 || stride <= 0) return cairo_image_surface_create(format, w, h);
  const std::size_t bytes = std::size_t(stride) * std::size_t(h);
  if (bytes < kLarge) return cairo_image_surface_create(format, w, h);
  // Each surface starts a different number of cache lines into its first page: two pictures
  // read and written side by side (a background copied into the frame) must not fall on the
  // same cache sets row after row, as they would both starting on a page boundary. Fresh
  // anonymous pages are zero.
  static std::atomic<unsigned> made{0};
  const std::size_t offset = std::size_t((made++ * 23u) % 64u) * 64u;
  const std::size_t length = bytes + offset;
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return cairo_image_surface_create(format, w, h);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(static_cast<uint8_t*>(base) + offset, format, w, h, stride);
  auto* mapping = new Mapping{base, length};
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kMappingKey, mapping, unmap) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    unmap(mapping);
    return cairo_image_surface_create(format, w, h);
  }
  return surface;
}

}  // namespace eng
