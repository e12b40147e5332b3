/*
 * Decodes one picture file straight through libjpeg or libpng into a buffer that is thrown away,
 * and reports how many pixels came out. The first two bytes choose the decoder, not the file's
 * extension. A failure in either library comes back as 0 instead of ending the process.
 */
#include "bench/PlainDecode.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// mgr must stay the first member: libjpeg hands back only a pointer to it, and the handler casts
// that to the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// An error_exit handler must not return to libjpeg, and the default one ends the process.
void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

std::size_t decodeJpeg(std::FILE* file, int coverWidth, int coverHeight) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = onJpegError;
  std::vector<unsigned char> row;
  // Armed before the first libjpeg call that can fail, so an error in any of them lands here.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return 0;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRX;
  info.scale_num = 8;
  info.scale_denom = 8;
  // For a 4000x3000 picture and a 720x1200 box, n = 3 gives height 9000 < 9600, n = 4 gives 12000,
  // so it decodes at 4/8. A box without size, or one larger than the picture, keeps 8/8.
  if (coverWidth > 0 && coverHeight > 0)
    for (int n = 1; n <= 8; ++n)
      if (long(info.image_width) * n >= 8L * coverWidth && long(info.image_height) * n >= 8L * coverHeight) {
        info.scale_num = unsigned(n);
        break;
      }
  // output_width and output_height are settled here, so the buffer is sized afterwards.
  jpeg_start_decompress(&info);
  std::vector<unsigned char> pixels(std::size_t(info.output_width) * info.output_height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW at = pixels.data() + std::size_t(info.output_scanline) * info.output_width * 4;
    jpeg_read_scanlines(&info, &at, 1);
  }
  const std::size_t count = std::size_t(info.output_width) * info.output_height;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return count;
}

std::size_t decodePng(std::FILE* file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, file)) return 0;
  image.format = PNG_FORMAT_BGRA;
  // The size depends on the format, which must be set first.
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  const bool done = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  png_image_free(&image);
  return done ? std::size_t(image.width) * image.height : 0;
}

}  // namespace

std::size_t plainDecode(const std::string& path, int coverWidth, int coverHeight) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  unsigned char magic[2] = {0, 0};
  const bool jpeg = std::fread(magic, 1, 2, file) == 2 && magic[0] == 0xFF && magic[1] == 0xD8;
  std::rewind(file);
  const std::size_t pixels = jpeg ? decodeJpeg(file, coverWidth, coverHeight) : decodePng(file);
  std::fclose(file);
  return pixels;
}
