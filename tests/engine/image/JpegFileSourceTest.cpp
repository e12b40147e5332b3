// The decoder's input read through a large buffer gives exactly what libjpeg's own stdio
// source gives: the same pixels for a picture spanning many buffers, markers skipped across
// buffers, a file cut short anywhere (the same warning and the same grey rows after it), and
// an empty file refused.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <setjmp.h>

#include <cstdio>
#include <random>
#include <vector>

#include "engine/image/JpegFileSource.h"
#include "tests/support/JpegWriter.h"

namespace {

using eng::JpegFileSource;

struct Failure {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
void fail(j_common_ptr info) { longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1); }

// A w x h picture of noise (so that it compresses poorly and spans many buffers), with
// `markers` application markers of 65,000 bytes each before the picture.
std::vector<unsigned char> noiseJpeg(int w, int h, int markers) {
  std::mt19937 random(7);
  return testsupport::encodeJpeg(
      w, h, 95,
      [&](int, unsigned char* row) {
        for (int i = 0; i < w * 3; ++i) row[i] = (unsigned char)(random() & 0xff);
      },
      std::vector<testsupport::JpegMarker>(std::size_t(markers),
                                           {JPEG_APP0 + 15, std::vector<unsigned char>(65000, 0x5a)}));
}

struct Decoded {
  bool ok = false;
  long warnings = 0;
  std::vector<unsigned char> pixels;
};

// bytes decoded from a file, through our source or through libjpeg's stdio source.
Decoded decode(const std::vector<unsigned char>& bytes, bool ours) {
  std::FILE* f = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  Decoded result;
  jpeg_decompress_struct info;
  Failure error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = fail;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    result.ok = false;
    return result;
  }
  jpeg_create_decompress(&info);
  if (ours) {
    JpegFileSource::install(info, f);
  } else {
    jpeg_stdio_src(&info, f);
  }
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  const std::size_t rowBytes = std::size_t(info.output_width) * std::size_t(info.output_components);
  result.pixels.resize(rowBytes * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = result.pixels.data() + std::size_t(info.output_scanline) * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  result.warnings = info.err->num_warnings;
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  result.ok = true;
  return result;
}

TEST(JpegFileSourceTest, GivesWhatTheLibrarysOwnSourceGives) {
  const std::vector<unsigned char> picture = noiseJpeg(640, 480, 0);
  const std::vector<unsigned char> withMarkers = noiseJpeg(320, 240, 5);
  ASSERT_GT(picture.size(), 4 * JpegFileSource::kBufferBytes);
  ASSERT_GT(withMarkers.size(), 5 * 65000u);
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases = {{"whole", picture}, {"markers across buffers", withMarkers}};
  // Cut short: exactly at the first buffer's end, inside later buffers, just before the end
  // marker; and a picture cut inside its markers.
  for (std::size_t cut : {std::size_t(200000), JpegFileSource::kBufferBytes, picture.size() / 2, picture.size() - 3})
    cases.push_back({"cut short", std::vector<unsigned char>(picture.begin(), picture.begin() + long(cut))});
  cases.push_back({"markers cut short", std::vector<unsigned char>(withMarkers.begin(), withMarkers.begin() + 150000)});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.bytes.size()) + " bytes");
    const Decoded theirs = decode(c.bytes, false), ours = decode(c.bytes, true);
    ASSERT_EQ(ours.ok, theirs.ok);
    EXPECT_EQ(ours.warnings, theirs.warnings);
    EXPECT_TRUE(ours.pixels == theirs.pixels);
  }
}

TEST(JpegFileSourceTest, AnEmptyFileIsRefused) {
  EXPECT_FALSE(decode({}, true).ok);
  EXPECT_FALSE(decode({}, false).ok);
}

}  // namespace
