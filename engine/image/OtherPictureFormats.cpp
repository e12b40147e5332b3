#include "engine/image/OtherPictureFormats.h"

#include <atomic>

namespace eng {
namespace {
// Read by the decoding workers, set once by the platform at start.
std::atomic<OtherPictureFormats::Decoder> gDecoder{nullptr};
}  // namespace

void OtherPictureFormats::setDecoder(Decoder decoder) { gDecoder.store(decoder); }
OtherPictureFormats::Decoder OtherPictureFormats::decoder() { return gDecoder.load(); }

}  // namespace eng
