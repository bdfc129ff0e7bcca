// DecodeBmpPixels: SDL2's BMP decoder, the one part of reading a BMP picture
// that needs SDL. The reader (assets/bmp_reader) reads the file and checks
// its headers first, and words what goes wrong.
#pragma once

#include <string>

#include "platform/result.h"
#include "platform/rgb_image.h"

namespace platform {

// The `what` of a decode that ran out of memory.
constexpr char kBmpOutOfMemory[] = "out of memory";

// The pixels of a whole BMP file's bytes (every bit depth, palettes,
// bit-field masks, RLE4/RLE8, top-down rows) as packed 24-bit R, G, B rows,
// bottom row first, into *image (release it with FreeRgbImage); the bytes
// are let go as soon as they are decoded. On failure *image is null and the
// result's `what` is kBmpOutOfMemory or "not decoded", its reason SDL's.
Result DecodeBmpPixels(std::string bytes, RgbImage** image);

}  // namespace platform
