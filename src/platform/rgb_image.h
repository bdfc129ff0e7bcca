// The one picture type of the show: 24-bit R, G, B rows, bottom row first,
// no row padding (the order GL uploads and reads back). Both picture
// readers (BMP here, JPEG in the asset loaders) hand pictures over in it.
#pragma once

#include <cstdint>

// The largest picture either reader decodes: 4 Mi pixels (2048 x 2048, or
// any other shape with no side over 16384), from a file of at most 32 MiB.
// A picture file is read and decoded whole, and its texture stays, so these
// bound what any file in a picture's place can cost: a few bytes of header
// declaring 8192 x 8192 would otherwise take the best part of a gigabyte.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 22;
constexpr int64_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPictureFileBytes = int64_t(32) << 20;

struct RgbImage {
    int32_t width;
    int32_t height;
    uint8_t* pixels;  // malloc'd, width * height * 3 bytes
};

// A record with malloc'd pixels of the given size, or null when the memory
// runs out.
RgbImage* AllocateRgbImage(int32_t width, int32_t height);

// Releases the pixels, then the record; null is ignored.
void FreeRgbImage(RgbImage* image);
