#pragma once
// A plain decode of a picture with libjpeg-turbo or libpng alone, into memory of its own: the
// baseline of the program's start. A JPEG is decoded at the smallest of libjpeg's own scales
// (n/8) that still covers the box asked for, as any program that shows it at that size would;
// a PNG whole. Returns the pixels decoded (0 when the file cannot be read).
#include <cstddef>
#include <string>

std::size_t plainDecode(const std::string& path, int coverWidth, int coverHeight);
