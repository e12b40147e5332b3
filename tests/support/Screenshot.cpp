#include "tests/support/Screenshot.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Director.h"
#include "platform/Renderer.h"
#include "tests/support/EngineFixture.h"

namespace testsupport {

ScreenshotResult compareWithReference(const std::string& name, int tolerance, double maxFraction) {
  ScreenshotResult result;
  eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
  const std::string reference = std::string(VELMORA_TEST_DATA) + "/reference/" + name + ".png";
  if (!std::filesystem::exists(reference)) {
    renderer->writePng(reference.c_str());
    result.message = "no reference: wrote " + reference + " for review";
    return result;
  }
  cairo_surface_t* ref = cairo_image_surface_create_from_png(reference.c_str());
  cairo_surface_t* now = renderer->surface();
  cairo_surface_flush(now);
  const int w = cairo_image_surface_get_width(ref), h = cairo_image_surface_get_height(ref);
  if (cairo_surface_status(ref) != CAIRO_STATUS_SUCCESS || w != renderer->width() || h != renderer->height()) {
    result.message = "reference " + reference + " is unreadable or of another size";
    cairo_surface_destroy(ref);
    return result;
  }
  const unsigned char* a = cairo_image_surface_get_data(ref);
  const unsigned char* b = cairo_image_surface_get_data(now);
  const int sa = cairo_image_surface_get_stride(ref), sb = cairo_image_surface_get_stride(now);
  long differing = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char* pa = a + y * sa + x * 4;
      const unsigned char* pb = b + y * sb + x * 4;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(pa[c]) - int(pb[c])) > tolerance) {
          ++differing;
          break;
        }
      }
    }
  }
  cairo_surface_destroy(ref);
  result.differingFraction = double(differing) / (double(w) * h);
  result.ok = result.differingFraction <= maxFraction;
  if (!result.ok) {
    std::string err = name + "_err.png";
    renderer->writePng(err.c_str());
    result.message = std::to_string(differing) + " pixels differ from " + reference + "; wrote " +
                     std::filesystem::absolute(err).string();
  }
  return result;
}

}  // namespace testsupport
