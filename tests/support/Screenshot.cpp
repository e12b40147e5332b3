/*
 * Takes the renderer's current surface, reduces it if asked, and compares it pixel by pixel with a
 * stored PNG. Surfaces are first copied into Picture, so that reducing, matching and drawing the
 * difference work on packed bytes without strides. A missing, unreadable or differently sized
 * reference ends the comparison early; otherwise the share of differing pixels decides. In update
 * mode these failures all go through one rewrite step, which turns the result into a pass once the
 * new reference is written.
 */
#include "tests/support/Screenshot.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// Opaque pixels, three channels each, in the surface's byte order.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> data;
  // With a width of 100, pixel (5, 2) starts at byte (2 * 100 + 5) * 3 = 615. Nothing is checked
  // here, so callers keep x and y inside the picture.
  const std::uint8_t* at(int x, int y) const { return &data[(std::size_t(y) * width + x) * 3]; }
  std::uint8_t* at(int x, int y) { return &data[(std::size_t(y) * width + x) * 3]; }
};

Picture fromSurface(cairo_surface_t* surface) {
  // Cairo may still hold back drawing; the flush brings it into the memory read below.
  cairo_surface_flush(surface);
  Picture p;
  p.width = cairo_image_surface_get_width(surface);
  p.height = cairo_image_surface_get_height(surface);
  p.data.resize(std::size_t(p.width) * p.height * 3);
  const unsigned char* src = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Each source pixel is read as four bytes, of which the fourth is dropped. Rows are found
  // through the stride, since cairo may pad them.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) p.at(x, y)[c] = src[y * stride + x * 4 + c];
  return p;
}

bool writePicture(const Picture& p, const fs::path& path) {
  std::error_code ec;
  // The name may hold a folder that is not there yet. An error is not looked at here: it shows as
  // a failed PNG write below.
  fs::create_directories(path.parent_path(), ec);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
  unsigned char* dst = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      for (int c = 0; c < 3; ++c) dst[y * stride + x * 4 + c] = p.at(x, y)[c];
      dst[y * stride + x * 4 + 3] = 255;
    }
  }
  // Tells cairo that the pixels were changed directly, not through its drawing calls, before it
  // reads them again.
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

// Half size, each 2 x 2 block averaged, then rounded to the nearest of 16 levels (0, 17, ... 255):
// a photo background compresses to a fraction of its full picture.
Picture reduce(const Picture& p) {
  Picture r;
  // An odd last column or row is left out: a width of 801 gives 400, so that 2 * x + 1 stays
  // inside p.
  r.width = p.width / 2;
  r.height = p.height / 2;
  r.data.resize(std::size_t(r.width) * r.height * 3);
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int sum = p.at(2 * x, 2 * y)[c] + p.at(2 * x + 1, 2 * y)[c] + p.at(2 * x, 2 * y + 1)[c] +
                        p.at(2 * x + 1, 2 * y + 1)[c];
        // A sum of 500 gives 534 / 68 = 7, stored as 119; the largest sum, 1020, gives 15, stored
        // as 255.
        const int level = (sum + 34) / 68;  // round(sum / 4 / 17)
        r.at(x, y)[c] = std::uint8_t(level * 17);
      }
    }
  }
  return r;
}

// Whether a's pixel at (x, y) lies, channel by channel and within the tolerance, between the
// darkest and the brightest of b's pixels around (x, y): an edge or a thin line moved by part of
// a pixel blends values found next to it, while a thing moved, missing or changed brings values
// that are not there.
bool matched(const Picture& a, const Picture& b, int x, int y, int tolerance, int slack) {
  const std::uint8_t* pa = a.at(x, y);
  for (int c = 0; c < 3; ++c) {
    int lo = 255, hi = 0;
    // The neighbourhood is clipped at the picture's borders. With slack 0 it is the one pixel,
    // which makes this a plain comparison: a value of 100 with tolerance 24 accepts 76 to 124.
    for (int by = std::max(0, y - slack); by <= std::min(b.height - 1, y + slack); ++by) {
      for (int bx = std::max(0, x - slack); bx <= std::min(b.width - 1, x + slack); ++bx) {
        lo = std::min(lo, int(b.at(bx, by)[c]));
        hi = std::max(hi, int(b.at(bx, by)[c]));
      }
    }
    if (pa[c] < lo - tolerance || pa[c] > hi + tolerance) return false;
  }
  return true;
}

bool updateRequested() {
  const char* v = std::getenv("UPDATE_REFERENCES");
  // Unset, empty and "0" all mean no; any other value asks for the update.
  return v && *v && std::string(v) != "0";
}

}  // namespace

std::string referenceFailureDir() { return VELMORA_TEST_OUTPUT; }

ScreenshotResult compareWithReference(const std::string& name, const ReferenceOptions& options) {
  ScreenshotResult result;
  eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
  const Picture frame = fromSurface(renderer->surface());
  const Picture now = options.reduced ? reduce(frame) : frame;
  const fs::path reference = fs::path(VELMORA_TEST_DATA) / "reference" / (name + ".png");
  const fs::path failures = fs::path(referenceFailureDir());
  const bool update = updateRequested();

  auto rewrite = [&](const std::string& why) {
    if (writePicture(now, reference)) {
      result.ok = true;
      result.message = why + ": rewrote " + reference.string();
    } else {
      result.message = why + ": cannot write " + reference.string();
    }
    return result;
  };

  std::error_code ec;
  if (!fs::is_regular_file(reference, ec)) {
    if (update) return rewrite("no reference");
    const fs::path candidate = failures / (name + "_new.png");
    writePicture(now, candidate);
    result.message = "no reference " + reference.string() + "; the candidate is " + candidate.string() +
                     " (UPDATE_REFERENCES=1 writes it)";
    return result;
  }
  // On failure cairo returns a surface in an error state, not null, so the status is checked
  // before the pixels are read, and the surface is destroyed either way.
  cairo_surface_t* refSurface = cairo_image_surface_create_from_png(reference.c_str());
  const bool readable = cairo_surface_status(refSurface) == CAIRO_STATUS_SUCCESS;
  Picture ref;
  if (readable) ref = fromSurface(refSurface);
  cairo_surface_destroy(refSurface);
  if (!readable || ref.width != now.width || ref.height != now.height) {
    if (update) return rewrite("unreadable or of another size");
    result.message = "reference " + reference.string() + " is unreadable or of another size";
    return result;
  }

  Picture diff = now;
  long differing = 0;
  for (int y = 0; y < now.height; ++y) {
    for (int x = 0; x < now.width; ++x) {
      std::uint8_t* d = diff.at(x, y);
      // Both directions are needed: with slack, a thin line found only in the reference still has
      // its background colour nearby, so the frame's pixels pass the first test. The line's own
      // pixels then fail the second, as the frame has no such value there.
      if (matched(now, ref, x, y, options.tolerance, options.slack) &&
          matched(ref, now, x, y, options.tolerance, options.slack)) {
        for (int c = 0; c < 3; ++c) d[c] = std::uint8_t(d[c] / 4);
      } else {
        ++differing;
        // First and third channel full, second empty: this is magenta whether the bytes run from
        // red to blue or from blue to red.
        d[0] = 255, d[1] = 0, d[2] = 255;
      }
    }
  }
  result.differing = differing;
  result.differingFraction = double(differing) / (double(now.width) * now.height);
  // For a reduced frame of 400 x 500 pixels, a maxFraction of 0.005 lets up to 1000 of the 200000
  // differ.
  result.ok = result.differingFraction <= options.maxFraction;
  if (!result.ok) {
    if (update) return rewrite(std::to_string(differing) + " pixels differed");
    const fs::path err = failures / (name + "_err.png"), diffPath = failures / (name + "_diff.png");
    // The full frame is saved here even when the comparison was reduced, while the difference
    // picture has the compared size.
    writePicture(frame, err);
    writePicture(diff, diffPath);
    result.message = std::to_string(differing) + " pixels (" + std::to_string(result.differingFraction * 100) +
                     "%) differ from " + reference.string() + "; wrote " + err.string() + " and " + diffPath.string();
  }
  return result;
}

}  // namespace testsupport
