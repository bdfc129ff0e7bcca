// ReadBmpImage: a Windows BMP file as 24-bit R, G, B rows, bottom row first,
// no row padding. On failure shows a box titled "Error" and returns null.
#pragma once

#include <cstdint>

struct RgbImage {
    int32_t width;
    int32_t height;
    uint8_t* pixels;  // malloc'd, width * height * 3 bytes
};

// The record and its pixels are malloc'd; release with FreeRgbImage (or free
// the pixels, then the record).
RgbImage* ReadBmpImage(const char* fileName);
void FreeRgbImage(RgbImage* image);
