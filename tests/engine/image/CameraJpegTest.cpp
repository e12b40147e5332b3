// JPEGs as cameras and print shops write them: a photo stored on its side with an EXIF
// orientation tag shows upright (all eight orientations, at full size and decoded smaller), and
// CMYK pictures (Photoshop's inverted inks, plain inks, YCCK) show in their own colours.
#include <cairo.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/image/ImageHeader.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ExifOrientation.h"
#include "tests/support/JpegWriter.h"

namespace {

using Rgb = std::array<int, 3>;
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

using testsupport::exifWithOrientation;

// A 64 x 32 picture stored with red top left, green top right, blue bottom left, white bottom
// right; written with an orientation tag unless orientation is 0.
void writeQuadrants(const std::string& path, int orientation, bool little = true) {
  const int w = 64, h = 32;
  std::vector<testsupport::JpegMarker> markers;
  if (orientation > 0) markers.push_back({JPEG_APP0 + 1, exifWithOrientation(orientation, little)});
  const auto bytes = testsupport::encodeJpeg(
      w, h, 100,
      [&](int y, unsigned char* row) {
        for (int x = 0; x < w; ++x) {
          const Rgb c = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite);
          for (int k = 0; k < 3; ++k) row[std::size_t(x) * 3 + std::size_t(k)] = (unsigned char)c[std::size_t(k)];
        }
      },
      markers);
  ASSERT_TRUE(testsupport::writeBytes(path, bytes));
}

// A 32 x 32 picture of one colour given as C, M, Y, K inks (0 none, 255 full), stored in the
// given colour space with or without Photoshop's Adobe marker (whose inks are stored inverted).
void writeCmyk(const std::string& path, std::array<int, 4> inks, J_COLOR_SPACE space, bool adobe) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  jpeg_stdio_dest(&info, f);
  info.image_width = 32;
  info.image_height = 32;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, space);
  info.write_Adobe_marker = adobe ? TRUE : FALSE;
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(32 * 4);
  for (int x = 0; x < 32; ++x)
    for (int k = 0; k < 4; ++k)
      row[std::size_t(x) * 4 + std::size_t(k)] = (unsigned char)(adobe ? 255 - inks[k] : inks[k]);
  for (int y = 0; y < 32; ++y) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(f);
}

Rgb pixel(cairo_surface_t* s, int x, int y) {
  const unsigned char* p = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
  return {p[2], p[1], p[0]};
}

void expectNear(const Rgb& seen, const Rgb& want, const std::string& what) {
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(seen[k], want[k], 12) << what << " channel " << k;
}

class CameraJpegTest : public testsupport::EngineFixture {};

TEST_F(CameraJpegTest, EveryOrientationShowsThePhotoUpright) {
  // The stored corners (red, green / blue, white) as they stand once upright: top left, top
  // right, bottom left, bottom right.
  struct Case {
    int orientation;
    Rgb tl, tr, bl, br;
  } cases[] = {
      {0, kRed, kGreen, kBlue, kWhite},                                    // no tag
      {1, kRed, kGreen, kBlue, kWhite}, {2, kGreen, kRed, kWhite, kBlue},  // mirrored
      {3, kWhite, kBlue, kGreen, kRed},                                    // half a turn
      {4, kBlue, kWhite, kRed, kGreen},                                    // flipped
      {5, kRed, kBlue, kGreen, kWhite},                                    // transposed
      {6, kBlue, kRed, kWhite, kGreen},                                    // a quarter clockwise
      {7, kWhite, kGreen, kBlue, kRed},                                    // transversed
      {8, kGreen, kWhite, kRed, kBlue},                                    // a quarter back
  };
  for (const Case& c : cases) {
    for (const bool little : {true, false}) {
      const std::string path = tempDir() + "/photo" + std::to_string(c.orientation) + ".jpg";
      writeQuadrants(path, c.orientation, little);
      const bool quarter = c.orientation >= 5;
      const float w = quarter ? 32 : 64, h = quarter ? 64 : 32;
      EXPECT_EQ(eng::TextureCache::getInstance()->pictureSize(path), eng::Size(w, h)) << c.orientation;
      // At full size, and decoded to cover a box a quarter as large (the decoder's own scale).
      for (const eng::Size cover : {eng::Size(), eng::Size(w / 4, h / 4)}) {
        const std::string what = "orientation " + std::to_string(c.orientation) + (little ? " II" : " MM") +
                                 (cover.width > 0 ? " smaller" : "");
        eng::Texture2D::Decoded d = eng::Texture2D::decode(path, 0, cover);
        ASSERT_NE(d.surface, nullptr) << what << ": " << d.error;
        EXPECT_EQ(d.contentSize, eng::Size(w, h)) << what;
        const int sw = cairo_image_surface_get_width(d.surface), sh = cairo_image_surface_get_height(d.surface);
        EXPECT_EQ(sw * int(h), sh * int(w)) << what << ": " << sw << "x" << sh;
        expectNear(pixel(d.surface, sw / 4, sh / 4), c.tl, what + " top left");
        expectNear(pixel(d.surface, sw * 3 / 4, sh / 4), c.tr, what + " top right");
        expectNear(pixel(d.surface, sw / 4, sh * 3 / 4), c.bl, what + " bottom left");
        expectNear(pixel(d.surface, sw * 3 / 4, sh * 3 / 4), c.br, what + " bottom right");
        cairo_surface_destroy(d.surface);
      }
      eng::TextureCache::getInstance()->removeTextureForKey(path);
    }
  }
}

TEST_F(CameraJpegTest, AnOrientationTagThatCannotBeReadLeavesThePictureAsStored) {
  // A value out of range, a directory pointing past its block, a tag of the wrong type.
  std::vector<std::vector<unsigned char>> blocks;
  blocks.push_back(exifWithOrientation(9, true));
  std::vector<unsigned char> past = exifWithOrientation(6, true);
  past[10] = 0xF0;  // the first directory's offset far beyond the block
  blocks.push_back(past);
  std::vector<unsigned char> wrongType = exifWithOrientation(6, true);
  wrongType[6 + 8 + 2 + 12 + 2] = 4;  // the orientation entry's type: LONG
  blocks.push_back(wrongType);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    std::vector<unsigned char> file = {0xFF, 0xD8, 0xFF, 0xE1};
    const std::size_t length = blocks[i].size() + 2;
    file.push_back((unsigned char)(length >> 8)), file.push_back((unsigned char)(length & 255));
    file.insert(file.end(), blocks[i].begin(), blocks[i].end());
    // A start of frame of 64 x 32.
    const unsigned char sof[] = {0xFF, 0xC0, 0, 11, 8, 0, 32, 0, 64, 1, 1, 0x11, 0};
    file.insert(file.end(), sof, sof + sizeof sof);
    eng::ImageHeader header;
    ASSERT_TRUE(eng::ImageHeader::read(file.data(), file.size(), header)) << i;
    EXPECT_EQ(header.orientation, 1) << i;
    EXPECT_EQ(header.uprightWidth(), 64) << i;
  }
}

TEST_F(CameraJpegTest, CmykPicturesShowInTheirOwnColours) {
  struct Case {
    const char* name;
    J_COLOR_SPACE space;
    bool adobe;
  } cases[] = {{"cmyk-adobe", JCS_CMYK, true}, {"ycck-adobe", JCS_YCCK, true}, {"cmyk-plain", JCS_CMYK, false}};
  struct Colour {
    std::array<int, 4> inks;
    Rgb rgb;
  } colours[] = {
      {{0, 255, 255, 0}, kRed},     // magenta and yellow
      {{255, 0, 255, 0}, kGreen},   // cyan and yellow
      {{0, 0, 0, 0}, kWhite},       // no ink
      {{0, 0, 0, 255}, {0, 0, 0}},  // black
  };
  for (const Case& c : cases) {
    for (const Colour& colour : colours) {
      const std::string path = tempDir() + "/" + c.name + ".jpg";
      writeCmyk(path, colour.inks, c.space, c.adobe);
      eng::Texture2D::Decoded d = eng::Texture2D::decode(path, 0, eng::Size());
      ASSERT_NE(d.surface, nullptr) << c.name << ": " << d.error;
      EXPECT_EQ(d.contentSize, eng::Size(32, 32));
      expectNear(pixel(d.surface, 16, 16), colour.rgb, c.name);
      cairo_surface_destroy(d.surface);
    }
  }
}

}  // namespace
