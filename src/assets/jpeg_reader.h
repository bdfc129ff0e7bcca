// DecodeJpegFile: a JPEG picture (base name + ".jpg") as 24-bit R, G, B
// rows, bottom row first, no row padding; grey and CMYK come out as RGB.
#pragma once

#include "platform/result.h"
#include "platform/rgb_image.h"

// Reads baseName + ".jpg" into *image (release it with FreeRgbImage). On
// failure *image is null and the result names the file and says why
// ("picture not loaded" with libjpeg's complaint). A damaged file that still
// decodes gives its picture, ok, with "picture damaged, shown as decoded".
// Nothing is reported here.
platform::Result DecodeJpegFile(const char* baseName, RgbImage** image);
