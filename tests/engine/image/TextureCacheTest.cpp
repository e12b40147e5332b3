// Pictures kept at the size they are drawn: a JPEG covering a box is kept at exactly that box
// (decoded at the decoder's scale just above it), layout still sees the whole picture, a
// picture kept at its drawn size is drawn as it is, a background keeps only the part a
// centred box shows and draws the same frame, and pictures decoded ahead on workers are the
// ones later asked for, also when they are thrown away unused.
#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Sprite.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ExifOrientation.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/SurfacePixels.h"

namespace {

using namespace eng;

class TextureCacheTest : public testsupport::EngineFixture {
 protected:
  void TearDown() override {
    TextureCache::getInstance()->removeAllTextures();
    EngineFixture::TearDown();
  }
  // A w x h JPEG of a horizontal ramp, so that where a pixel came from shows in its colour.
  std::string jpeg(const std::string& name, int w, int h) {
    const std::string path = tempDir() + "/" + name;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < h; ++y) {
      auto* row = static_cast<unsigned char*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < w; ++x) {
        row[3 * x] = (unsigned char)(x * 255 / (w - 1));
        row[3 * x + 1] = 64;
        row[3 * x + 2] = (unsigned char)(y * 255 / (h - 1));
      }
    }
    EXPECT_EQ(IMG_SaveJPG(s, path.c_str(), 95), 0);
    SDL_FreeSurface(s);
    return path;
  }
  // A w x h JPEG stored with an orientation tag (0: none), red rising to the right and blue
  // downwards, with noise, so that a pixel taken from the wrong place shows.
  std::string turnedJpeg(const std::string& name, int w, int h, int orientation) {
    const std::string path = tempDir() + "/" + name;
    std::vector<testsupport::JpegMarker> markers;
    if (orientation > 0) markers.push_back({JPEG_APP0 + 1, testsupport::exifWithOrientation(orientation, true)});
    unsigned seed = 7;
    const auto bytes = testsupport::encodeJpeg(
        w, h, 90,
        [&](int y, unsigned char* row) {
          for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245 + 12345;
            row[std::size_t(x) * 3] = (unsigned char)(x * 200 / w + ((seed >> 16) & 31));
            row[std::size_t(x) * 3 + 1] = (unsigned char)((seed >> 8) & 63);
            row[std::size_t(x) * 3 + 2] = (unsigned char)(y * 200 / h + ((seed >> 20) & 31));
          }
        },
        markers);
    EXPECT_TRUE(testsupport::writeBytes(path, bytes));
    return path;
  }
};

TEST_F(TextureCacheTest, AJpegCoveringABoxIsKeptAtThatBoxAndLayoutSeesTheWholePicture) {
  struct Case {
    int w, h;
    Size cover;
    int keptW, keptH;
  } cases[] = {
      {4000, 3000, Size(720, 1200), 1600, 1200},   // a landscape photo behind a portrait screen
      {1080, 1920, Size(720, 1200), 720, 1280},    // a background a little larger than the screen
      {1080, 1920, Size(1440, 2400), 1080, 1920},  // the screen is larger: kept whole, never enlarged
      {4000, 3000, Size(232, 232), 309, 232},      // a photo in a small disc
      {1080, 1920, Size(), 1080, 1920},            // no box: the whole picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " to cover " + std::to_string(int(c.cover.width)) +
                 "x" + std::to_string(int(c.cover.height)));
    const std::string path = jpeg("p" + std::to_string(c.w) + ".jpg", c.w, c.h);
    Texture2D* t = TextureCache::getInstance()->addImageToCover(path, c.cover);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), c.keptW);
    EXPECT_EQ(t->getPixelsHigh(), c.keptH);
    EXPECT_EQ(t->getContentSize(), Size(float(c.w), float(c.h)));
    // Each kept pixel shows the ramp where it came from in the whole picture.
    cairo_surface_t* s = t->getSurface();
    cairo_surface_flush(s);
    for (int y : {0, c.keptH / 2, c.keptH - 1}) {
      for (int x : {0, c.keptW / 3, c.keptW - 1}) {
        const unsigned char* p = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + 4 * x;
        const double sx = std::clamp((x + 0.5) * c.w / c.keptW - 0.5, 0.0, c.w - 1.0);
        const double sy = std::clamp((y + 0.5) * c.h / c.keptH - 0.5, 0.0, c.h - 1.0);
        EXPECT_NEAR(p[2], sx * 255 / (c.w - 1), 6) << "red at " << x << ", " << y;
        EXPECT_NEAR(p[0], sy * 255 / (c.h - 1), 6) << "blue at " << x << ", " << y;
      }
    }
    TextureCache::getInstance()->removeAllTextures();
  }
}

TEST_F(TextureCacheTest, APictureKeptAtItsDrawnSizeIsDrawnPixelForPixel) {
  const std::string path = jpeg("bg.jpg", 1080, 1920);
  Sprite* bg = Sprite::createToCover(path, Size(720, 1200));
  ASSERT_NE(bg, nullptr);
  bg->setPosition(360, 600);
  bg->setScale(720.f / 1080);
  scene()->addChild(bg);
  director()->renderFrame();
  Renderer* r = director()->getRenderer();
  cairo_surface_t* frame = r->surface();
  cairo_surface_t* kept = bg->getTexture()->getSurface();
  ASSERT_EQ(cairo_image_surface_get_width(kept), 720);
  ASSERT_EQ(cairo_image_surface_get_height(kept), 1280);
  cairo_surface_flush(frame);
  // The picture overflows the screen by 40 pixels at the top and at the bottom.
  for (int y : {0, 333, 1199}) {
    const unsigned char* out = cairo_image_surface_get_data(frame) + y * cairo_image_surface_get_stride(frame);
    const unsigned char* in = cairo_image_surface_get_data(kept) + (y + 40) * cairo_image_surface_get_stride(kept);
    for (int x : {0, 100, 719}) {
      uint32_t a, b;
      std::memcpy(&a, out + 4 * x, 4);
      std::memcpy(&b, in + 4 * x, 4);
      EXPECT_EQ(a & 0xffffff, b & 0xffffff) << "at " << x << ", " << y;
    }
  }
}

// Largest difference of the colour channels of the cut picture from the same part of the
// whole one; -1 when the cut does not lie inside the whole picture.
int cutDifference(Texture2D* cut, Texture2D* whole) {
  cairo_surface_t *c = cut->getSurface(), *w = whole->getSurface();
  cairo_surface_flush(c);
  cairo_surface_flush(w);
  const int cw = cut->getPixelsWide(), ch = cut->getPixelsHigh(), x0 = cut->getCutX(), y0 = cut->getCutY();
  if (x0 < 0 || y0 < 0 || x0 + cw > whole->getPixelsWide() || y0 + ch > whole->getPixelsHigh()) return -1;
  int worst = 0;
  for (int y = 0; y < ch; ++y) {
    const unsigned char* a = cairo_image_surface_get_data(c) + std::size_t(y) * cairo_image_surface_get_stride(c);
    const unsigned char* b =
        cairo_image_surface_get_data(w) + std::size_t(y + y0) * cairo_image_surface_get_stride(w) + 4 * x0;
    for (int i = 0; i < 4 * cw; ++i)
      if (i % 4 != 3) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  }
  return worst;
}

TEST_F(TextureCacheTest, ABackgroundKeepsOnlyThePartACentredBoxShowsWithThePixelsOfTheWhole) {
  struct Case {
    const char* name;
    int w, h, orientation;
    Size cover;
    int keptW, keptH, wholeW, wholeH, cutX, cutY;
  } cases[] = {
      // Columns cut (the decoder reads only those under the part), a pixel to spare each side.
      {"a landscape photo behind a portrait screen", 4000, 3000, 0, Size(720, 1200), 722, 1200, 1600, 1200, 439, 0},
      {"rows cut", 1080, 1920, 0, Size(720, 1200), 720, 1202, 720, 1280, 0, 39},
      // Smaller than the screen: enlarged when drawn, so less of it shows than the box's pixels.
      {"a small picture", 1080, 1920, 0, Size(1080, 2400), 866, 1920, 1080, 1920, 107, 0},
      {"a small landscape picture", 1000, 600, 0, Size(720, 1200), 362, 600, 1000, 600, 319, 0},
      // Stored on its side: 3000 x 4000 upright, behind a landscape screen.
      {"a photo stood upright", 4000, 3000, 6, Size(1200, 720), 1200, 722, 1200, 1600, 0, 439},
      {"a photo stood upright and mirrored", 4000, 3000, 7, Size(1200, 720), 1200, 722, 1200, 1600, 0, 439},
      {"a photo stood upright, turned the other way", 4000, 3000, 8, Size(1200, 720), 1200, 722, 1200, 1600, 0, 439},
      {"no box", 1080, 1920, 0, Size(), 1080, 1920, 1080, 1920, 0, 0},
  };
  auto* cache = TextureCache::getInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        turnedJpeg(std::to_string(c.w) + "x" + std::to_string(c.h) + "-" + std::to_string(c.orientation) + ".jpg", c.w,
                   c.h, c.orientation);
    Texture2D* cut = cache->addImageCutToCover(path, c.cover);
    Texture2D* whole = cache->addImageToCover(path, c.cover);
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(cut->getPixelsWide(), c.keptW);
    EXPECT_EQ(cut->getPixelsHigh(), c.keptH);
    EXPECT_EQ(cut->getWholePixelsWide(), c.wholeW);
    EXPECT_EQ(cut->getWholePixelsHigh(), c.wholeH);
    EXPECT_EQ(cut->getCutX(), c.cutX);
    EXPECT_EQ(cut->getCutY(), c.cutY);
    EXPECT_EQ(cut->getContentSize(), whole->getContentSize());
    EXPECT_FLOAT_EQ(cut->getStoredScale(), whole->getStoredScale());
    EXPECT_EQ(whole->getPixelsWide(), c.wholeW);
    EXPECT_EQ(cutDifference(cut, whole), 0);
    cache->removeAllTextures();
  }
}

TEST_F(TextureCacheTest, ABackgroundCutToTheScreenDrawsTheFrameTheWholePictureDraws) {
  const std::string path = turnedJpeg("photo.jpg", 4000, 3000, 0);
  // Drawn as it is kept, then through a tint (the general drawing), then at a size it was not
  // kept for (its drawn copy).
  struct Case {
    const char* name;
    Color3B color;
    float extraScale;
  } cases[] = {{"as kept", Color3B::WHITE, 1}, {"tinted", Color3B(200, 255, 120), 1}, {"larger", Color3B::WHITE, 1.1f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> frames[2];
    for (int cut = 0; cut < 2; ++cut) {
      Sprite* bg = cut ? Sprite::createCutToCover(path, Size(720, 1200)) : Sprite::createToCover(path, Size(720, 1200));
      ASSERT_NE(bg, nullptr);
      bg->setPosition(360, 600);
      bg->setScale(0.4f * c.extraScale);
      bg->setColor(c.color);
      scene()->addChild(bg);
      director()->renderFrame();
      frames[cut] = testsupport::surfacePixels(director()->getRenderer()->surface());
      bg->removeFromParent();
      TextureCache::getInstance()->removeAllTextures();
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    int worst = 0;
    for (std::size_t i = 0; i < frames[0].size(); ++i)
      for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int((frames[0][i] >> shift) & 255) - int((frames[1][i] >> shift) & 255)));
    // The drawn copy samples the cut with the filter's positions shifted by the cut: a step in
    // the last bit at most.
    EXPECT_LE(worst, c.extraScale == 1 ? 0 : 1);
  }
}

TEST_F(TextureCacheTest, ABackgroundDecodedAheadIsTheCutOneAndTheWholeOneIsKeptApart) {
  auto* cache = TextureCache::getInstance();
  const std::string a = jpeg("a.jpg", 1600, 1200);
  const unsigned long before = cache->decodeCount();
  cache->preload({{a, Size(360, 600), true}});
  EXPECT_FALSE(cache->isDecoding(a, Size(360, 600)));  // not the whole one
  Texture2D* cut = cache->addImageCutToCover(a, Size(360, 600));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cache->decodeCount(), before + 1);
  EXPECT_EQ(cut->getPixelsWide(), 362);
  Texture2D* whole = cache->addImageToCover(a, Size(360, 600));
  ASSERT_NE(whole, nullptr);
  EXPECT_NE(whole, cut);
  EXPECT_EQ(whole->getPixelsWide(), 800);
  EXPECT_EQ(cache->decodeCount(), before + 2);
}

TEST_F(TextureCacheTest, PreloadedPicturesAreTheOnesAskedForAndUnusedOnesGoCleanly) {
  auto* cache = TextureCache::getInstance();
  const std::string a = jpeg("a.jpg", 800, 600), b = jpeg("b.jpg", 640, 480);
  const unsigned long before = cache->decodeCount();
  cache->preload({{a, Size(100, 100)}, {b, Size()}, {a, Size(100, 100)}, {tempDir() + "/missing.png", Size()}});
  Texture2D* t = cache->addImageToCover(a, Size(100, 100));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getPixelsHigh(), 100);
  EXPECT_EQ(cache->addImageToCover(a, Size(100, 100)), t);
  EXPECT_EQ(cache->addImage(tempDir() + "/missing.png"), nullptr);
  EXPECT_EQ(cache->decodeCount(), before + 1);
  // b is still pending or decoded and never taken: throwing it away waits for its worker.
  cache->removeAllTextures();
  cache->preload({{b, Size()}});
  cache->finishPreload();
  EXPECT_EQ(cache->size(), 1u);
  EXPECT_EQ(cache->decodeCount(), before + 2);
}

TEST_F(TextureCacheTest, APicturesSizeComesFromItsHeaderWithoutADecode) {
  auto* cache = TextureCache::getInstance();
  const std::string a = jpeg("a.jpg", 320, 200);
  const unsigned long before = cache->decodeCount();
  EXPECT_EQ(cache->pictureSize(a), Size(320, 200));
  EXPECT_EQ(cache->decodeCount(), before);
  EXPECT_EQ(cache->size(), 0u);
  EXPECT_EQ(cache->pictureSize(tempDir() + "/missing.png"), Size());
  EXPECT_EQ(cache->pictureSize(tempDir()), Size());  // a folder
  EXPECT_EQ(cache->pictureSize(""), Size());
}

TEST_F(TextureCacheTest, SpritesDrawingOnePictureAtOneSizeShareOneCopy) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 0.2, 0.6, 0.9, 0.8);
  cairo_paint(cr);
  cairo_destroy(cr);
  Texture2D* picture = Texture2D::createWithSurface(s, Size(200, 200));
  Sprite* sprites[3];
  for (int i = 0; i < 3; ++i) {
    sprites[i] = Sprite::createWithTexture(picture);
    sprites[i]->setPosition(120 + 200 * i, 600);
    sprites[i]->setScale(i == 2 ? 0.25f : 0.5f);
    scene()->addChild(sprites[i]);
  }
  frame();
  director()->renderFrame();
  EXPECT_EQ(sprites[0]->cacheBuilds() + sprites[1]->cacheBuilds(), 1u);
  EXPECT_EQ(sprites[2]->cacheBuilds(), 1u);
  // Grown to the others' size, the third finds their copy; its own small one goes.
  sprites[2]->setScale(0.5f);
  frame();
  director()->renderFrame();
  EXPECT_EQ(sprites[2]->cacheBuilds(), 1u);
  // A copy outlives neither its sprites nor the frame after they go.
  const long live = Ref::liveCount();
  for (Sprite* sprite : sprites) sprite->removeFromParent();
  frame();
  EXPECT_LT(Ref::liveCount(), live - 3);
}

}  // namespace

namespace {

// PNGs are read by the engine itself, other formats through a library opened for them: every
// kind of PNG gives the premultiplied pixels cairo's own reader gives, and a BMP still shows.
class PictureFormatTest : public testsupport::EngineFixture {
 protected:
  void TearDown() override {
    TextureCache::getInstance()->removeAllTextures();
    EngineFixture::TearDown();
  }
};

// A 37 x 23 picture of colour and alpha ramps, written by libpng in the given form.
std::string writePng(const std::string& path, png_uint_32 format) {
  const int w = 37, h = 23;
  std::vector<unsigned char> rgba(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &rgba[(std::size_t(y) * w + x) * 4];
      p[0] = (unsigned char)(x * 7);
      p[1] = (unsigned char)(y * 11);
      p[2] = (unsigned char)(255 - x * 5);
      p[3] = (unsigned char)(x == 0 ? 0 : x == w - 1 ? 255 : (x * 13 + y * 3) % 256);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  // Written as RGBA and converted by libpng into the form asked for.
  std::vector<unsigned char> converted;
  png_image out = image;
  out.format = format;
  EXPECT_NE(png_image_write_to_file(&image, (path + ".rgba.png").c_str(), 0, rgba.data(), 0, nullptr), 0);
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_file(&in, (path + ".rgba.png").c_str()), 0);
  in.format = format;
  converted.resize(PNG_IMAGE_SIZE(in));
  std::vector<unsigned char> colormap(PNG_IMAGE_COLORMAP_SIZE(in));
  EXPECT_NE(png_image_finish_read(&in, nullptr, converted.data(), 0, colormap.data()), 0);
  out.colormap_entries = in.colormap_entries;
  EXPECT_NE(png_image_write_to_file(&out, path.c_str(), 0, converted.data(), 0, colormap.data()), 0);
  return path;
}

TEST_F(PictureFormatTest, EveryKindOfPngGivesThePixelsCairosReaderGives) {
  const struct {
    const char* name;
    png_uint_32 format;
  } kinds[] = {{"rgba", PNG_FORMAT_RGBA},
               {"rgb", PNG_FORMAT_RGB},
               {"grey", PNG_FORMAT_GRAY},
               {"grey-alpha", PNG_FORMAT_GA},
               {"16-bit-rgba", PNG_FORMAT_LINEAR_RGB_ALPHA},
               {"palette-with-alpha", PNG_FORMAT_RGBA_COLORMAP}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = writePng(tempDir() + "/" + kind.name + ".png", kind.format);
    cairo_surface_t* expected = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS);
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(texture, nullptr);
    cairo_surface_t* got = texture->getSurface();
    EXPECT_EQ(cairo_image_surface_get_format(got), cairo_image_surface_get_format(expected));
    const std::vector<uint32_t> a = testsupport::surfacePixels(got), b = testsupport::surfacePixels(expected);
    ASSERT_EQ(a.size(), b.size());
    const bool opaque = cairo_image_surface_get_format(got) == CAIRO_FORMAT_RGB24;
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const uint32_t mask = opaque ? 0x00ffffffu : 0xffffffffu;  // RGB24's fourth byte means nothing
      differing += (a[i] & mask) != (b[i] & mask);
    }
    EXPECT_EQ(differing, 0);
    cairo_surface_destroy(expected);
  }
}

}  // namespace
