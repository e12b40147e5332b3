/*
 * Compresses a picture row by row into memory with libjpeg and saves byte blocks to files. The
 * encoder asks the caller's function for one row at a time, so the whole raw picture is never
 * held.
 */
#include "tests/support/JpegWriter.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testsupport {

std::vector<unsigned char> encodeJpeg(int w, int h, int quality,
                                      const std::function<void(int y, unsigned char* row)>& fillRow,
                                      const std::vector<JpegMarker>& markers) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  // The standard error handler ends the process on a fatal error, so the function has no failure
  // result.
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer itself, and out and size are final only after
  // jpeg_finish_compress.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(w);
  info.image_height = JDIMENSION(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // Extra markers must come after the start of compression and before the first scanline.
  for (const auto& m : markers) jpeg_write_marker(&info, m.marker, m.body.data(), unsigned(m.body.size()));
  std::vector<unsigned char> row(std::size_t(w) * 3);
  // jpeg_write_scanlines advances next_scanline. The row buffer is reused, so bytes that fillRow
  // leaves alone keep the previous row's values.
  while (info.next_scanline < info.image_height) {
    fillRow(int(info.next_scanline), row.data());
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<unsigned char> bytes(out, out + size);
  // The library's buffer belongs to the caller, and jpeg_destroy_compress does not free it.
  std::free(out);
  return bytes;
}

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file);
}

}  // namespace testsupport
