#pragma once
// An EXIF block (the body of a JPEG's APP1 marker) holding only an orientation tag, as a
// camera writes it for a photo stored on its side.
#include <vector>

namespace testsupport {

// Orientation 1 to 8 (or any number, to test the reader); either byte order.
std::vector<unsigned char> exifWithOrientation(int orientation, bool little);

}  // namespace testsupport
