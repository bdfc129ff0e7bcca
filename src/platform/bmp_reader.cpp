/*
 * Frees a picture's pixel block before its struct; null is accepted.
 */
#include "platform/bmp_reader.h"

#include <cstdlib>

RgbImage* ReadBmpImage(const char*) { return nullptr; }

void FreeRgbImage(RgbImage* image) {
    if (!image) return;
    if (image->pixels) std::free(image->pixels);
    std::free(image);
}
