#pragma once
// SdlPictureDecoder: reads the picture formats the engine does not read itself (BMP, WebP)
// through SDL2_image, opened when the first such picture is decoded.
namespace eng {

class SdlPictureDecoder {
 public:
  // Makes it the engine's decoder for those formats (OtherPictureFormats).
  static void install();
};

}  // namespace eng
