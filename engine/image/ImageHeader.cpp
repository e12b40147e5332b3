/*
 * Finds a picture's format and pixel size from a few header fields without decoding pixels.
 * readAny chooses by the first two bytes: PNG, BMP and WebP keep their sizes at fixed places,
 * while a JPEG is walked marker by marker, which also yields the EXIF orientation. Bytes are
 * fetched through Source, whose at reports failure when the picture is too short, and that ends
 * the read with false.
 */
#include "engine/image/ImageHeader.h"

#include <cstring>
#include <string>

namespace eng {
namespace {

// The high byte comes first: 0x01 0x2C gives 300.
unsigned be16(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }
unsigned long be32(const unsigned char* p) {
  return (unsigned long)(p[0]) << 24 | (unsigned long)(p[1]) << 16 | (unsigned long)(p[2]) << 8 | p[3];
}
unsigned le16(const unsigned char* p) { return unsigned(p[1]) << 8 | p[0]; }
unsigned long le24(const unsigned char* p) { return (unsigned long)(p[2]) << 16 | (unsigned long)(p[1]) << 8 | p[0]; }
// Going through int32_t keeps the sign where long has 64 bits: four 0xFF bytes give -1.
long le32s(const unsigned char* p) {
  return static_cast<long>(
      static_cast<int32_t>(uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]));
}

// Bytes of a picture, from memory or from a seekable stream.
class Source {
 public:
  Source(const unsigned char* data, std::size_t size) : mData(data), mSize(size) {}
  explicit Source(std::FILE* file) : mFile(file) {}
  // n bytes at offset into out; false when the picture ends first.
  bool at(long long offset, unsigned char* out, std::size_t n) const {
    if (offset < 0) return false;
    if (!mFile) {
      // The size left is found by subtraction because offset + n could wrap; the first test keeps
      // that subtraction from going below zero.
      if (static_cast<unsigned long long>(offset) > mSize || n > mSize - static_cast<std::size_t>(offset)) return false;
      std::memcpy(out, mData + offset, n);
      return true;
    }
    // Seeks before each read, so callers may ask for offsets in any order.
    return std::fseek(mFile, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, mFile) == n;
  }

 private:
  const unsigned char* mData = nullptr;
  std::size_t mSize = 0;
  std::FILE* mFile = nullptr;
};

// The orientation tag of an EXIF block (the APP1 segment's bytes after its length, n long);
// 1 when there is none or it cannot be read. Every offset is checked against the segment.
int exifOrientation(const Source& in, long long start, unsigned n) {
  unsigned char b[12];
  // 14 is the 6 byte signature plus the 8 byte TIFF header, so n - 6 below cannot wrap.
  if (n < 14 || !in.at(start, b, 6) || std::memcmp(b, "Exif\0\0", 6) != 0) return 1;
  const long long tiff = start + 6;
  const unsigned long size = n - 6;
  if (!in.at(tiff, b, 8)) return 1;
  // The block names its own byte order, II for low byte first and MM for high byte first; the
  // numbers after it are read that way.
  const bool little = b[0] == 'I' && b[1] == 'I';
  if (!little && !(b[0] == 'M' && b[1] == 'M')) return 1;
  auto u16 = [little](const unsigned char* p) { return little ? le16(p) : be16(p); };
  auto u32 = [little](const unsigned char* p) {
    return little ? (unsigned long)(p[3]) << 24 | (unsigned long)(p[2]) << 16 | (unsigned long)(p[1]) << 8 | p[0]
                  : be32(p);
  };
  if (u16(b + 2) != 42) return 1;
  // Offsets inside the block count from the TIFF header, not from the start of the segment.
  const unsigned long ifd = u32(b + 4);
  if (ifd > size || size - ifd < 2 || !in.at(tiff + static_cast<long long>(ifd), b, 2)) return 1;
  const unsigned entries = u16(b);
  for (unsigned i = 0; i < entries && i < 1000; ++i) {
    // Entries of 12 bytes follow a 2 byte count: with ifd 8, the first is at 10 and the second at
    // 22.
    const unsigned long at = ifd + 2 + 12ul * i;
    if (at > size || size - at < 12 || !in.at(tiff + static_cast<long long>(at), b, 12)) return 1;
    if (u16(b) != 0x0112) continue;
    // A SHORT of count 1, held in the entry itself.
    if (u16(b + 2) != 3 || u32(b + 4) != 1) return 1;
    // A SHORT fills the first two of the four value bytes in either byte order.
    const unsigned value = u16(b + 8);
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

bool readJpeg(const Source& in, ImageHeader& h) {
  // Skips the two byte start marker that readAny has checked.
  long long pos = 2;
  unsigned char b[9];
  // Markers until a start of frame; a picture gets at most a few dozen.
  for (int markers = 0; markers < 4096; ++markers) {
    if (!in.at(pos, b, 2) || b[0] != 0xFF) return false;
    unsigned marker = b[1];
    if (marker == 0xFF) {  // fill byte
      // Moves on by one byte only, as the second 0xFF may itself begin the marker.
      ++pos;
      continue;
    }
    pos += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return false;                  // end or scan before a frame
    if (!in.at(pos, b, 2)) return false;
    // The length counts its own two bytes, so less than 2 is invalid, and adding it to pos lands
    // on the next marker.
    const unsigned length = be16(b);
    if (length < 2) return false;
    // C4, C8 and CC lie in the range of the frame markers but do not start a frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // The first EXIF block counts; the camera writes it right after the start.
    if (marker == 0xE1 && h.orientation == 1) h.orientation = exifOrientation(in, pos + 2, length - 2);
    if (frame) {
      // Two bytes of length, one of sample precision, two of height and two of width make 7.
      if (length < 7 || !in.at(pos, b, 7)) return false;
      h.format = ImageHeader::Format::Jpeg;
      h.height = be16(b + 3);
      h.width = be16(b + 5);
      return h.width > 0 && h.height > 0;
    }
    pos += length;
  }
  return false;
}

bool readWebp(const Source& in, ImageHeader& h) {
  unsigned char b[30];
  // 30 bytes reach the end of the farthest field used, the 3 byte height at 27.
  if (!in.at(0, b, 30) || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WEBP", 4) != 0) return false;
  h.format = ImageHeader::Format::Webp;
  if (std::memcmp(b + 12, "VP8X", 4) == 0) {
    // Stored as one less than the size: 799 means 800 pixels.
    h.width = static_cast<long long>(le24(b + 24)) + 1;
    h.height = static_cast<long long>(le24(b + 27)) + 1;
  } else if (std::memcmp(b + 12, "VP8 ", 4) == 0) {
    // The low 14 bits are the size; the upper two hold a scaling hint.
    h.width = le16(b + 26) & 0x3FFF;
    h.height = le16(b + 28) & 0x3FFF;
  } else if (std::memcmp(b + 12, "VP8L", 4) == 0) {
    if (b[20] != 0x2F) return false;
    // Width less one sits in the low 14 bits and height less one in the next 14: 0xC31F gives 799
    // + 1 = 800 by 3 + 1 = 4.
    const unsigned long bits =
        (unsigned long)b[21] | (unsigned long)b[22] << 8 | (unsigned long)b[23] << 16 | (unsigned long)b[24] << 24;
    h.width = static_cast<long long>(bits & 0x3FFF) + 1;
    h.height = static_cast<long long>((bits >> 14) & 0x3FFF) + 1;
  } else {
    return false;
  }
  return h.width > 0 && h.height > 0;
}

bool readAny(const Source& in, ImageHeader& h) {
  unsigned char b[26];
  if (!in.at(0, b, 2)) return false;
  if (b[0] == 0xFF && b[1] == 0xD8) return readJpeg(in, h);
  if (b[0] == 'B' && b[1] == 'M') {
    if (!in.at(0, b, 26)) return false;
    h.format = ImageHeader::Format::Bmp;
    h.width = le32s(b + 18);
    const long height = le32s(b + 22);
    // Widened before the sign is turned, since the lowest 32 bit value has no positive counterpart
    // in 32 bits.
    h.height = height < 0 ? -static_cast<long long>(height) : height;  // negative: stored top down
    return h.width > 0 && h.height > 0;
  }
  if (b[0] == 0x89 && b[1] == 'P') {
    if (!in.at(0, b, 24) || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0)
      return false;
    h.format = ImageHeader::Format::Png;
    h.width = static_cast<long long>(be32(b + 16));
    h.height = static_cast<long long>(be32(b + 20));
    return h.width > 0 && h.height > 0;
  }
  if (b[0] == 'R' && b[1] == 'I') return readWebp(in, h);
  return false;
}

}  // namespace

bool ImageHeader::read(std::FILE* file, ImageHeader& header) {
  // Cleared first because readJpeg looks for an orientation only while it is still 1. After a
  // false result the fields may be partly filled.
  header = ImageHeader();
  const bool ok = file && readAny(Source(file), header);
  // Rewound on failure too, so the caller can hand the stream on from its start.
  if (file) std::rewind(file);
  return ok;
}

bool ImageHeader::read(const unsigned char* data, std::size_t size, ImageHeader& header) {
  header = ImageHeader();
  return data && readAny(Source(data, size), header);
}

}  // namespace eng
