#pragma once
// JpegWriter: a JPEG made in memory from rows a test fills, with application markers written
// before the picture (an EXIF block, padding), and saved to a file when a test needs one.
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct JpegMarker {
  int marker;  // JPEG_APP0 + n
  std::vector<unsigned char> body;
};

// A w x h RGB JPEG at the given quality; fillRow(y, row) writes row y's 3 * w bytes.
std::vector<unsigned char> encodeJpeg(int w, int h, int quality,
                                      const std::function<void(int y, unsigned char* row)>& fillRow,
                                      const std::vector<JpegMarker>& markers = {});

// The bytes written to path; false when the file cannot be written.
bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace testsupport
