#pragma once
// The format and pixel size of a picture, read from its first bytes before anything is
// decoded, so that a small file claiming an enormous picture is refused cheaply.
#include <cstdio>

namespace eng {

class ImageHeader {
 public:
  enum class Format { Png, Jpeg, Bmp, Webp };
  // Pictures larger than this many pixels are not decoded.
  static constexpr long long kMaxPixels = 64LL * 1000 * 1000;

  Format format = Format::Png;
  long long width = 0, height = 0;  // as stored
  // How a camera stored a JPEG (its EXIF orientation tag, 1 to 8): 1 upright, 2 mirrored, 3
  // turned half, 4 flipped, 5 to 8 turned a quarter (and mirrored for 5 and 7). 1 without a tag.
  int orientation = 1;

  // The picture's size once it stands as it should be seen.
  bool turnsQuarter() const { return orientation >= 5 && orientation <= 8; }
  long long uprightWidth() const { return turnsQuarter() ? height : width; }
  long long uprightHeight() const { return turnsQuarter() ? width : height; }

  // Reads the header of the stream from its start and rewinds it. False for a format not
  // known here, a header that is cut short, or a size of zero.
  static bool read(std::FILE* file, ImageHeader& header);
  // The same on bytes in memory.
  static bool read(const unsigned char* data, std::size_t size, ImageHeader& header);

  // Each side is checked first, so the product never overflows.
  bool withinBudget() const { return withinBudget(width, height); }
  static bool withinBudget(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxPixels && h <= kMaxPixels && w * h <= kMaxPixels;
  }
};

}  // namespace eng
