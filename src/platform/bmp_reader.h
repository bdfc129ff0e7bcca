// ReadBmpImage: a Windows BMP file as 24-bit R, G, B rows, bottom row first,
// no row padding. On failure shows a box titled "Error" and returns null.
#pragma once

#include "platform/rgb_image.h"

// Release the picture with FreeRgbImage.
RgbImage* ReadBmpImage(const char* fileName);
