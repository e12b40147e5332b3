// Pictures kept at the size they are drawn: a JPEG covering a box is kept at exactly that box
// (decoded at the decoder's scale just above it), layout still sees the whole picture, a
// picture kept at its drawn size is drawn as it is, and pictures decoded ahead on workers are
// the ones later asked for, also when they are thrown away unused.
#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Renderer.h"
#include "platform/Sprite.h"
#include "platform/Texture2D.h"
#include "tests/support/EngineFixture.h"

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
