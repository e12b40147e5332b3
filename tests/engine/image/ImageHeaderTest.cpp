// Picture sizes read from the header alone, for the formats the decoder is given.
#include <gtest/gtest.h>

#include <string>

#include "engine/image/ImageHeader.h"

namespace {

using eng::ImageHeader;

// The casts keep the low byte of each shift, so be32(3) is 00 00 00 03, and the zeros stay in the
// string.
std::string be32(unsigned long v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string le32(unsigned long v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le24(unsigned long v) { return {char(v), char(v >> 8), char(v >> 16)}; }

// The length 16 is spelled out because the literal holds zero bytes, where the plain constructor
// would stop.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(3) + be32(5) + std::string(5, '\0');
// An APP1 segment of 300 bytes, a fill byte, then the frame header.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE1\x01\x2C", 6) + std::string(298, 'e') +
                          std::string("\xFF\xFF\xC2\x00\x11\x08\x00\x07\x00\x0B\x03", 11) + std::string(9, '\0');
// The height is stored as -4 in two's complement, which marks rows running top down; the height
// reported must be 4.
const std::string kBmp = "BM" + std::string(16, '\0') + le32(9) + le32(0xFFFFFFFFu - 3) + std::string(8, '\0');
// VP8X stores each canvas side less one, so 99 and 49 mean 100 x 50.
const std::string kWebp = "RIFF" + le32(30) + "WEBPVP8X" + le32(10) + std::string(4, '\0') + le24(99) + le24(49);

struct HeaderCase {
  const char* name;
  std::string bytes;
  bool ok;
  long long width, height;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class ImageHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ImageHeaderTest, ReadsTheSizeFromMemoryAndFromAStream) {
  const HeaderCase& c = GetParam();
  ImageHeader h;
  EXPECT_EQ(ImageHeader::read(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), h), c.ok);
  if (c.ok) {
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
  }
  // Opened for reading only, so the bytes behind the const_cast are not written.
  std::FILE* f = fmemopen(const_cast<char*>(c.bytes.data()), c.bytes.size(), "rb");
  ASSERT_NE(f, nullptr);
  ImageHeader fromFile;
  EXPECT_EQ(ImageHeader::read(f, fromFile), c.ok);
  // Compared for refused headers too: both readers must leave the same width behind.
  EXPECT_EQ(fromFile.width, h.width);
  EXPECT_EQ(std::ftell(f), 0) << "rewound for the decoder";
  std::fclose(f);
}

// PngCut ends after 20 bytes, past the width but before the height; the JPEG cut at 200 ends
// inside its 300-byte segment.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageHeaderTest,
    ::testing::Values(HeaderCase{"Png", kPng, true, 3, 5}, HeaderCase{"PngCut", kPng.substr(0, 20), false, 0, 0},
                      HeaderCase{"JpegAfterASegment", kJpeg, true, 11, 7},
                      HeaderCase{"JpegCutBeforeTheFrame", kJpeg.substr(0, 200), false, 0, 0},
                      HeaderCase{"JpegScanBeforeAFrame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), false, 0, 0},
                      HeaderCase{"BmpTopDown", kBmp, true, 9, 4}, HeaderCase{"WebpExtended", kWebp, true, 100, 50},
                      HeaderCase{"ZeroWidthPng", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(0) + be32(5),
                                 false, 0, 0},
                      HeaderCase{"Text", "hello, not a picture", false, 0, 0}, HeaderCase{"Empty", "", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageHeaderBudgetTest, SixtyFourMegapixelsAndNoMore) {
  ImageHeader h;
  h.width = 8000;
  h.height = 8000;
  EXPECT_TRUE(h.withinBudget());
  h.height = 8001;
  EXPECT_FALSE(h.withinBudget());
  // This product exceeds the signed 64-bit range: wrapped, it would be -8589934591 and seem to fit
  // the budget.
  h.width = 0xFFFFFFFFll;
  h.height = 0xFFFFFFFFll;
  EXPECT_FALSE(h.withinBudget());
}

}  // namespace
