#pragma once
// libjpeg's input from an open file through a buffer large enough for the decoder's fast
// path. libjpeg-turbo decodes an MCU with its fast Huffman decoder only while some kilobytes
// of input are waiting in the buffer (512 bytes for each block of the MCU); the library's own
// stdio source holds 4 KB, so most of a camera photo's MCUs went through the slow decoder.
#include <cstddef>
#include <cstdio>

struct jpeg_decompress_struct;

namespace eng {

class JpegFileSource {
 public:
  // The bytes read from the file at a time.
  static constexpr std::size_t kBufferBytes = 64 * 1024;
  // Makes f the input of info. The source and its buffer live in the decoder's own memory and
  // go with jpeg_destroy_decompress, so that an error's longjmp out of the decoder leaks
  // nothing. A file that ends early ends as the stdio source ends it: with a warning and an
  // end-of-image marker.
  static void install(jpeg_decompress_struct& info, std::FILE* f);
};

}  // namespace eng
