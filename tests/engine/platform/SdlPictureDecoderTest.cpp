// The picture formats read through SDL2_image: what the engine cannot read itself fails to
// decode until the platform installs its decoder, and then shows.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/OtherPictureFormats.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/platform/SdlPictureDecoder.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SurfacePixels.h"

namespace {

using eng::OtherPictureFormats;
using eng::SdlPictureDecoder;
using eng::Texture2D;
using eng::TextureCache;

// Saves a small BMP with SDL and asks the texture cache for it twice: with no decoder set, when
// null is expected, and after SdlPictureDecoder::install(), when its width and one pixel are
// checked. The decoder setting and the cache are shared by the whole process, so teardown empties
// the cache and installs the decoder again even when an assertion ended the test early.
class SdlPictureDecoderTest : public testsupport::EngineFixture {
 protected:
  void TearDown() override {
    TextureCache::getInstance()->removeAllTextures();
    SdlPictureDecoder::install();
    EngineFixture::TearDown();
  }
};

TEST_F(SdlPictureDecoderTest, ABmpIsReadOnlyOnceTheDecoderIsInstalled) {
  const std::string path = tempDir() + "/plain.bmp";
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 24, SDL_PIXELFORMAT_RGB24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      // Rows are stepped by pitch, since a surface's row may be longer than its 24 bytes of
      // pixels.
      auto* p = static_cast<unsigned char*>(s->pixels) + y * s->pitch + x * 3;
      p[0] = 200, p[1] = 100, p[2] = 50;
    }
  ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
  SDL_FreeSurface(s);
  OtherPictureFormats::setDecoder(nullptr);
  EXPECT_EQ(TextureCache::getInstance()->addImage(path), nullptr);
  // Keeps the second addImage from being answered by anything the failed one left.
  TextureCache::getInstance()->removeAllTextures();
  SdlPictureDecoder::install();
  Texture2D* texture = TextureCache::getInstance()->addImage(path);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixelsWide(), 8);
  const std::vector<uint32_t> pixels = testsupport::surfacePixels(texture->getSurface());
  EXPECT_EQ(pixels[9] & 0xffffff, 0xc86432u);  // red 200, green 100, blue 50
}

}  // namespace
