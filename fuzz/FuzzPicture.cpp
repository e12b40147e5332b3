// Feeds arbitrary bytes to the picture loader as a file's contents: a texture within the
// pixel budget, or a failure that says why. Never a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/image/ImageHeader.h"
#include "engine/image/Texture2D.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::setLogSink([](const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!file) return 0;
  // The whole picture, a photo cut to a small disc, and a background kept only as far as a
  // small screen shows it.
  const struct {
    eng::Size box;
    bool cut;
  } uses[] = {{eng::Size(), false}, {eng::Size(120, 120), false}, {eng::Size(90, 150), true}};
  for (const auto& use : uses) {
    eng::Texture2D::Decoded decoded = eng::Texture2D::decodeStream(file, 2048, use.box, use.cut);
    std::rewind(file);
    if (!decoded.surface) {
      if (decoded.error.empty()) std::abort();
      continue;
    }
    // The texture takes the surface and goes with the end of the frame.
    eng::Texture2D* texture = eng::Texture2D::createFromDecoded(decoded, "fuzz");
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    if (w <= 0 || h <= 0 || w > 2048 || h > 2048) std::abort();
    // A cut lies inside the whole picture and is no larger than the box, and a pixel each side.
    if (texture->getCutX() < 0 || texture->getCutY() < 0 || texture->getCutX() + w > texture->getWholePixelsWide() ||
        texture->getCutY() + h > texture->getWholePixelsHigh())
      std::abort();
    if (use.cut && ((texture->getCutX() > 0 && w > 92) || (texture->getCutY() > 0 && h > 152))) std::abort();
    if (decoded.contentSize.width * decoded.contentSize.height > float(eng::ImageHeader::kMaxPixels)) std::abort();
    eng::AutoreleasePool::getInstance()->clear();
  }
  std::fclose(file);
  return 0;
}
