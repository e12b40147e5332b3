/*
 * Feeds libjpeg from a stdio stream through its source manager callbacks. install sets the
 * callbacks and an empty buffer; libjpeg then calls fillInputBuffer whenever the buffer runs out
 * and skipInputData to pass over data it does not need.
 */
#include "engine/image/JpegFileSource.h"

#include <jerror.h>
#include <jpeglib.h>

namespace eng {

namespace {

struct Source {
  jpeg_source_mgr mgr;  // first, so that info->src is the Source
  std::FILE* file;
  JOCTET* buffer;
  bool started;
};

Source* sourceOf(j_decompress_ptr info) { return reinterpret_cast<Source*>(info->src); }

void initSource(j_decompress_ptr info) { sourceOf(info)->started = false; }

boolean fillInputBuffer(j_decompress_ptr info) {
  Source* src = sourceOf(info);
  std::size_t got = std::fread(src->buffer, 1, JpegFileSource::kBufferBytes, src->file);
  if (got == 0) {
    // A stream with no data at all is an error. One that ends later only gets a warning and a
    // made-up end marker, so decoding can finish with what arrived.
    if (!src->started) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->mgr.next_input_byte = src->buffer;
  src->mgr.bytes_in_buffer = got;
  src->started = true;
  return TRUE;
}

void skipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  Source* src = sourceOf(info);
  // Skipping 100 bytes with 30 in the buffer uses up those 30 and takes 70 from the next fill.
  while (count > long(src->mgr.bytes_in_buffer)) {
    count -= long(src->mgr.bytes_in_buffer);
    fillInputBuffer(info);  // never suspends: at the end it hands over an end marker
  }
  src->mgr.next_input_byte += count;
  src->mgr.bytes_in_buffer -= std::size_t(count);
}

void termSource(j_decompress_ptr) {}

}  // namespace

// info must already be created, as its memory manager is used here. The stream is not closed here
// and must stay open while decoding.
void JpegFileSource::install(jpeg_decompress_struct& info, std::FILE* f) {
  j_common_ptr common = reinterpret_cast<j_common_ptr>(&info);
  // Permanent pool memory lives until the decompress object is destroyed, so nothing here needs
  // freeing.
  auto* src = static_cast<Source*>((*info.mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(Source)));
  src->buffer = static_cast<JOCTET*>((*info.mem->alloc_large)(common, JPOOL_PERMANENT, kBufferBytes));
  src->file = f;
  src->started = false;
  src->mgr.init_source = initSource;
  src->mgr.fill_input_buffer = fillInputBuffer;
  src->mgr.skip_input_data = skipInputData;
  src->mgr.resync_to_restart = jpeg_resync_to_restart;
  src->mgr.term_source = termSource;
  src->mgr.next_input_byte = nullptr;
  // With no bytes waiting, the first read goes to fillInputBuffer.
  src->mgr.bytes_in_buffer = 0;
  info.src = &src->mgr;
}

}  // namespace eng
