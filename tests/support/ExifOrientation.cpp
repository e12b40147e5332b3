#include "tests/support/ExifOrientation.h"

namespace testsupport {

std::vector<unsigned char> exifWithOrientation(int orientation, bool little) {
  auto u16 = [little](std::vector<unsigned char>& v, unsigned x) {
    if (little) {
      v.push_back(x & 255), v.push_back(x >> 8);
    } else {
      v.push_back(x >> 8), v.push_back(x & 255);
    }
  };
  auto u32 = [&](std::vector<unsigned char>& v, unsigned long x) {
    if (little) {
      u16(v, x & 0xFFFF), u16(v, unsigned(x >> 16));
    } else {
      u16(v, unsigned(x >> 16)), u16(v, x & 0xFFFF);
    }
  };
  std::vector<unsigned char> v = {'E', 'x', 'i', 'f', 0, 0};
  v.push_back(little ? 'I' : 'M'), v.push_back(little ? 'I' : 'M');
  u16(v, 42);
  u32(v, 8);                                        // the first directory right after the TIFF header
  u16(v, 2);                                        // two entries: another tag first, then the orientation
  u16(v, 0x010F), u16(v, 2), u32(v, 4), u32(v, 0);  // make, an ASCII string (its bytes unused)
  u16(v, 0x0112), u16(v, 3), u32(v, 1), u16(v, unsigned(orientation)), u16(v, 0);
  u32(v, 0);
  return v;
}

}  // namespace testsupport
