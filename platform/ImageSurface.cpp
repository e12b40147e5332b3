#include "platform/ImageSurface.h"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace eng {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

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
  if (bytes < kHugePage) return cairo_image_surface_create(format, w, h);
  // Each surface starts a different number of cache lines into its first page: two pictures
  // read and written side by side (a background copied into the frame) must not fall on the
  // same cache sets row after row, as they would both starting on a page boundary.
  static std::atomic<unsigned> made{0};
  const std::size_t offset = std::size_t((made++ * 23u) % 64u) * 64u;
  // Mapped a huge page more than needed, then trimmed to start on a huge-page boundary;
  // fresh anonymous pages are zero.
  const std::size_t rounded = (bytes + offset + kHugePage - 1) / kHugePage * kHugePage;
  void* raw = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return cairo_image_surface_create(format, w, h);
  auto* start = static_cast<uint8_t*>(raw);
  auto* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) &
                                             ~std::uintptr_t(kHugePage - 1));
  if (aligned > start) munmap(start, std::size_t(aligned - start));
  const std::size_t tail = std::size_t(start + kHugePage - aligned);  // what is left past the end
  if (tail > 0) munmap(aligned + rounded, tail);
  madvise(aligned, rounded, MADV_HUGEPAGE);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(aligned + offset, format, w, h, stride);
  auto* mapping = new Mapping{aligned, rounded};
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kMappingKey, mapping, unmap) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    unmap(mapping);
    return cairo_image_surface_create(format, w, h);
  }
  return surface;
}

}  // namespace eng
