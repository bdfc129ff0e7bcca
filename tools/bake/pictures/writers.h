// Picture file writers: baseline JPEG through libjpeg and uncompressed 24-bit
// Windows BMP (BITMAPINFOHEADER, bottom row first, rows padded to 4 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/raster.h"

namespace pictures {

// rgb holds width * height * 3 bytes, top row first.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality);
std::vector<uint8_t> EncodeBmp24(const std::vector<uint8_t>& rgb, int width, int height);

// Encode and write under the given full path; false with a message on stderr.
bool WriteJpeg(const std::string& path, const Image& img, int quality = 90);
bool WriteBmp(const std::string& path, const Image& img);

}  // namespace pictures
