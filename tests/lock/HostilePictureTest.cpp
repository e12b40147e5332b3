// Hostile picture paths as the background and as a pattern node of the lock screens: each is
// refused or shown quickly with bounded memory, and a refused one falls back as a picture that
// cannot be loaded does. Nothing blocks on a pipe or reads a device without end.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/image/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "lock/HomeIphoneScreen.h"
#include "lock/HomeLockScreen.h"
#include "tests/support/AppFixture.h"
#include "widgets/NodeLock.h"
#include "widgets/PatternGrid.h"

namespace {

namespace fs = std::filesystem;

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string be32(unsigned long v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string pngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  return be32(data.size()) + body + be32(crc);
}

// A valid one-bit grey PNG of w x h pixels, all black: small on disk, huge once decoded.
std::string realPng(unsigned long w, unsigned long h) {
  const std::string ihdr = be32(w) + be32(h) + std::string("\x01\x00\x00\x00\x00", 5);
  const std::string row(1 + (w + 7) / 8, '\0');
  z_stream z{};
  deflateInit(&z, 9);
  std::string idat;
  char out[65536];
  for (unsigned long y = 0; y <= h; ++y) {
    const bool last = y == h;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = last ? 0 : uInt(row.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) + pngChunk("IEND", "");
}

std::string onePixelPng(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  return path;
}

long peakKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

struct HostileCase {
  const char* name;
  // Makes the file at path (or leaves it missing); returns the path to store.
  std::function<std::string(const std::string& path)> make;
  bool loads;  // a picture that can be shown
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const std::string kPhoto = std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg";

const HostileCase kCases[] = {
    {"Missing", [](const std::string& p) { return p; }, false},
    {"Empty",
     [](const std::string& p) {
       writeBytes(p, "");
       return p;
     },
     false},
    {"TextNamedJpg",
     [](const std::string& p) {
       writeBytes(p, "not a picture\n");
       return p;
     },
     false},
    {"Folder",
     [](const std::string& p) {
       fs::create_directory(p);
       return p;
     },
     false},
    {"Fifo",
     [](const std::string& p) {
       mkfifo(p.c_str(), 0600);
       return p;
     },
     false},
    {"DevZero",
     [](const std::string& p) {
       fs::create_symlink("/dev/zero", p);
       return p;
     },
     false},
    {"JpegCutShort",
     [](const std::string& p) {
       const std::string bytes = readBytes(kPhoto);
       writeBytes(p, bytes.substr(0, bytes.size() / 2));
       return p;
     },
     true},
    {"JpegHeaderOnly",
     [](const std::string& p) {
       writeBytes(p, readBytes(kPhoto).substr(0, 40));
       return p;
     },
     false},
    {"OnePixel", [](const std::string& p) { return onePixelPng(p); }, true},
    {"PngHeaderClaimsHuge",
     [](const std::string& p) {
       writeBytes(p, std::string("\x89PNG\r\n\x1a\n", 8) +
                         pngChunk("IHDR", be32(100000) + be32(100000) + std::string("\x08\x06\x00\x00\x00", 5)) +
                         std::string(4096, 'x'));
       return p;
     },
     false},
    {"JpegHeaderClaimsHuge",
     [](const std::string& p) {
       // Start of image, then a start of frame of 60000 x 60000, then nothing useful.
       writeBytes(
           p, std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 21) +
                  std::string(4096, '\0'));
       return p;
     },
     false},
    {"RealPngOverBudget",
     [](const std::string& p) {
       writeBytes(p, realPng(20000, 20000));
       return p;
     },
     false},
};

// A bound that catches a read blocked on a pipe or running on without end, far above what a
// slow machine (or a sanitizer's build) takes to build the screen; speed is for the benchmarks.
constexpr auto kTimeLimit = std::chrono::seconds(10);
constexpr long kMemoryLimitKb = 200 * 1024;

class HostilePictureTest : public testsupport::AppFixture, public ::testing::WithParamInterface<HostileCase> {
 protected:
  void TearDown() override {
    // A pipe left open for reading by a failed test is given a writer so its reader ends.
    const std::string p = path();
    struct stat st;
    if (::stat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
      int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    AppFixture::TearDown();
  }
  // Photos live in the photo folder, so a node tries the disc look, which fails on a bad file.
  std::string path() const { return tempDir() + "/DesiredSubfolderName/hostile.jpg"; }
  std::string make() {
    fs::create_directories(tempDir() + "/DesiredSubfolderName");
    return GetParam().make(path());
  }
  template <typename Show>
  void timed(Show show) {
    const long before = peakKb();
    const auto start = std::chrono::steady_clock::now();
    show();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeLimit);
    EXPECT_LT(peakKb() - before, kMemoryLimitKb) << "peak memory grew by kB";
  }
  static std::string shownFile(eng::Node* node) {
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    return sprite && sprite->getSpriteFrame() ? sprite->getSpriteFrame()->getFile() : "";
  }
};

TEST_P(HostilePictureTest, PatternLockBackgroundAndNode) {
  const std::string stored = make();
  auto* store = eng::UserDefault::getInstance();
  store->setStringForKey("KeyBackground", stored);
  store->setStringForKey("KeyItemLock0", stored);
  setNow(2026, 3, 10);
  HomeLockScreen* screen = nullptr;
  timed([&]() {
    screen = HomeLockScreen::create();
    application()->switchScreen(screen);
    frame();
  });
  ASSERT_NE(screen->getLayer(), nullptr);
  const std::string bg = shownFile(screen->getLayer()->getChildByName("background"));
  EXPECT_EQ(bg, GetParam().loads ? stored : "bg/bg_item5.jpg");
  // A node whose photo cannot be shown takes the season's picture instead.
  const std::string node = screen->grid().node(0)->getPath();
  EXPECT_EQ(node, GetParam().loads ? stored : std::string("set_pass/icon_lock.png"));
}

TEST_P(HostilePictureTest, PhoneStyleBackground) {
  const std::string stored = make();
  eng::UserDefault::getInstance()->setStringForKey("KeyBackground", stored);
  HomeIphoneScreen* screen = nullptr;
  timed([&]() {
    screen = HomeIphoneScreen::create();
    application()->switchScreen(screen);
    frame();
  });
  ASSERT_NE(screen->getLayer(), nullptr);
  EXPECT_EQ(shownFile(screen->getLayer()->getChildByName("background")), GetParam().loads ? stored : "bg/bg_item5.jpg");
}

INSTANTIATE_TEST_SUITE_P(Files, HostilePictureTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
