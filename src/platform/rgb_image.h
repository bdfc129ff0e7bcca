// The one picture type of the show: 24-bit R, G, B rows, bottom row first,
// no row padding (the order GL uploads and reads back). Both picture
// readers (BMP here, JPEG in the asset loaders) hand pictures over in it.
#pragma once

#include <cstdint>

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
