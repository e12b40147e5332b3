#pragma once
// The constant tables of every asset path and display text, by index. Built by constant
// initialisation, so they are usable from any static initialiser and never change afterwards.
#include <cstddef>

namespace ResDefault {

inline constexpr std::size_t kImgSize = 50;
inline constexpr std::size_t kImgNoelSize = 43;
inline constexpr std::size_t kImgLunarSize = 12;
inline constexpr std::size_t kImgZodiacSize = 14;
inline constexpr std::size_t kStringEngSize = 39;
inline constexpr std::size_t kStringVnSize = 39;
inline constexpr std::size_t kSoundSize = 1;
static_assert(kStringEngSize == kStringVnSize, "both languages share the text indices");

// Asset paths, relative to the resource root.
extern const char* const R_Img[kImgSize];
extern const char* const R_ImgNoel[kImgNoelSize];
extern const char* const R_ImgLunar[kImgLunarSize];
extern const char* const R_ImgZodiac[kImgZodiacSize];
extern const char* const R_Sound[kSoundSize];

// Display texts (UTF-8).
extern const char* const R_StringEng[kStringEngSize];
extern const char* const R_StringVn[kStringVnSize];

}  // namespace ResDefault
