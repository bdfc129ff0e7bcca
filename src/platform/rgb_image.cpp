/*
 * Allocates a picture as two malloc blocks, record and pixels, and frees them as a pair, so a
 * caller gets a complete picture or null.
 */
#include "platform/rgb_image.h"

#include <cstdlib>

RgbImage* AllocateRgbImage(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    RgbImage* image = static_cast<RgbImage*>(std::malloc(sizeof(RgbImage)));
    // Multiplied as size_t, since 30000 x 30000 x 3 would overflow int32_t.
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(size_t(width) * size_t(height) * 3));
    if (!image || !pixels) {
        std::free(pixels);
        std::free(image);
        return nullptr;
    }
    image->width = width;
    image->height = height;
    image->pixels = pixels;
    return image;
}

void FreeRgbImage(RgbImage* image) {
    if (!image) return;
    if (image->pixels) std::free(image->pixels);
    std::free(image);
}
