// The three checks that keep a hostile picture from costing memory, each shown on its own by a
// file that only it stops: the size of the file, the size its header claims, and the size the
// decoder itself reads, which the header reader may not have seen (a JPEG that reads one way to
// the header reader and another to the decoder; a PNG rewritten while it is read).
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "engine/image/ImageHeader.h"
#include "engine/image/Texture2D.h"

namespace {

namespace fs = std::filesystem;

constexpr long long kFileCap = 64ll * 1024 * 1024;

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A 2 x 2 PNG, followed by zeros up to size bytes: the zeros take no room on the disc, and a
// decoder stops at the picture's end, so only the file's size can refuse it.
void pngPaddedTo(const std::string& path, long long size) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  fs::resize_file(path, std::uintmax_t(size));
}

std::string be32(unsigned long v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string pngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  return be32(data.size()) + body + be32(crc);
}

// A PNG of w x h pixels as far as its chunks go: its signature, a well-formed header and a data
// chunk that holds no picture.
std::string pngClaiming(unsigned long w, unsigned long h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         pngChunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5)) +
         pngChunk("IDAT", std::string(4096, 'x'));
}

struct BudgetCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  std::string error;  // a part of the refusal, naming the check that refused; "" decodes
};

const BudgetCase kCases[] = {
    {"FileOfExactly64MB", [](const std::string& p) { pngPaddedTo(p, kFileCap); }, ""},
    {"FileOneByteOver64MB", [](const std::string& p) { pngPaddedTo(p, kFileCap + 1); }, "larger than 67108864 bytes"},
    // The decoder would refuse these too, once it read the header: the header check comes first.
    {"PngHeaderClaims100000x100000", [](const std::string& p) { writeBytes(p, pngClaiming(100000, 100000)); },
     "a picture of 100000 x 100000 pixels is larger than 64000000 pixels"},
    {"PngHeaderClaims8001x8000", [](const std::string& p) { writeBytes(p, pngClaiming(8001, 8000)); },
     "a picture of 8001 x 8000 pixels is larger than"},
    // 8 x 8 to the header reader, 60000 x 60000 to the decoder, and otherwise decodable (the
    // decoder's standard code tables, one quantisation table, a scan that runs out). The
    // decoder takes FF 00 after the start for stray bytes and goes on to the next marker: the
    // huge frame, the table, a comment and the scan. The header reader takes the same FF 00 for
    // a marker whose length (0x5E) lands inside the comment, on a small frame held there.
    {"JpegDecoderSeesMoreThanItsHeaderReader",
     [](const std::string& p) {
       const std::string start("\xFF\xD8\xFF\x00\x00\x5E", 6);
       const std::string hugeFrame("\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 19);
       const std::string table = std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
       const std::string smallFrame("\xFF\xC0\x00\x11\x08\x00\x08\x00\x08\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 19);
       const std::string comment = std::string("\xFF\xFE\x00\x15", 4) + smallFrame;
       const std::string scan("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
       const std::string bytes = start + hugeFrame + table + comment + scan + std::string(4096, '\0');
       ASSERT_EQ(bytes.find(smallFrame), 4u + 0x5E);
       writeBytes(p, bytes);
     },
     "the decoder reads a size over the budget"},
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class PictureBudgetTest : public ::testing::TestWithParam<BudgetCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "budget-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    mDir = pattern;
  }
  void TearDown() override { fs::remove_all(mDir); }
  fs::path mDir;
};

TEST_P(PictureBudgetTest, EachIsRefusedByItsOwnCheck) {
  const std::string path = (mDir / "picture").string();
  GetParam().make(path);
  eng::Texture2D::Decoded decoded = eng::Texture2D::decode(path, 64, eng::Size());
  if (GetParam().error.empty()) {
    EXPECT_NE(decoded.surface, nullptr) << decoded.error;
  } else {
    EXPECT_EQ(decoded.surface, nullptr);
    EXPECT_NE(decoded.error.find(GetParam().error), std::string::npos) << decoded.error;
  }
  if (decoded.surface) cairo_surface_destroy(decoded.surface);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureBudgetTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BudgetCase>& info) { return info.param.name; });

// A picture rewritten while it is read, as by a download writing over it: the reads from its
// start that the header reader makes (counted on a probe first) get a small PNG; every read
// from the start after those gets a PNG that claims 100000 x 100000 instead. Only the
// decoder's own check can then refuse it.
class RewrittenPicture {
 public:
  RewrittenPicture(std::string before, std::string after, int startsBefore)
      : mBefore(std::move(before)), mAfter(std::move(after)), mStartsBefore(startsBefore) {}
  std::FILE* open() {
    cookie_io_functions_t io{};
    io.read = [](void* self, char* out, std::size_t n) -> ssize_t {
      return static_cast<RewrittenPicture*>(self)->read(out, n);
    };
    io.seek = [](void* self, off64_t* offset, int whence) -> int {
      return static_cast<RewrittenPicture*>(self)->seek(offset, whence);
    };
    return fopencookie(this, "r", io);
  }
  int starts() const { return mStarts; }
  bool rewritten() const { return mStarts > mStartsBefore; }

 private:
  ssize_t read(char* out, std::size_t n) {
    if (mAt == 0) ++mStarts;
    const std::string& bytes = rewritten() ? mAfter : mBefore;
    if (mAt >= static_cast<long long>(bytes.size())) return 0;
    const std::size_t count = std::min(n, bytes.size() - static_cast<std::size_t>(mAt));
    std::memcpy(out, bytes.data() + mAt, count);
    mAt += static_cast<long long>(count);
    return static_cast<ssize_t>(count);
  }
  int seek(off64_t* offset, int whence) {
    const long long size = static_cast<long long>((rewritten() ? mAfter : mBefore).size());
    const long long to = whence == SEEK_SET ? *offset : whence == SEEK_CUR ? mAt + *offset : size + *offset;
    if (to < 0) return -1;
    mAt = to;
    *offset = to;
    return 0;
  }

  std::string mBefore, mAfter;
  int mStartsBefore;
  int mStarts = 0;
  long long mAt = 0;
};

TEST(PictureBudgetStreamTest, APngRewrittenPastItsHeaderIsRefusedByTheDecodersOwnCheck) {
  int headerStarts = 0;
  {
    RewrittenPicture probe(pngClaiming(2, 2), pngClaiming(2, 2), 1000);
    std::FILE* f = probe.open();
    ASSERT_NE(f, nullptr);
    eng::ImageHeader header;
    EXPECT_TRUE(eng::ImageHeader::read(f, header));
    EXPECT_EQ(header.width, 2);
    std::fclose(f);
    headerStarts = probe.starts();
    ASSERT_GT(headerStarts, 0);
  }
  for (const bool huge : {false, true}) {
    SCOPED_TRACE(huge ? "rewritten to 100000 x 100000" : "rewritten to the same small picture");
    RewrittenPicture picture(pngClaiming(2, 2), pngClaiming(huge ? 100000 : 2, huge ? 100000 : 2), headerStarts);
    std::FILE* f = picture.open();
    ASSERT_NE(f, nullptr);
    eng::Texture2D::Decoded decoded = eng::Texture2D::decodeStream(f, 64, eng::Size());
    std::fclose(f);
    EXPECT_TRUE(picture.rewritten()) << "the decoder never read past the header";
    EXPECT_EQ(decoded.surface, nullptr);
    // The small one has no picture data: the decoder refuses it for that, not for its size.
    const std::string error = huge ? "larger than its header said" : "can not be decoded";
    EXPECT_NE(decoded.error.find(error), std::string::npos) << decoded.error;
    if (!huge) {
      EXPECT_EQ(decoded.error.find("larger than its header said"), std::string::npos) << decoded.error;
    }
    if (decoded.surface) cairo_surface_destroy(decoded.surface);
  }
}

}  // namespace
