// DecodeBmpFile: a Windows BMP file as 24-bit R, G, B rows, bottom row first,
// no row padding.
#pragma once

#include "platform/result.h"
#include "platform/rgb_image.h"

// Reads the file into *image (release it with FreeRgbImage). On failure
// *image is null and the result says why as the show's "Error" box words it
// ("Unknown DIB file format.", "Failed to open DIB file NAME." with the
// system's reason); it is not reported here.
platform::Result DecodeBmpFile(const char* fileName, RgbImage** image);
