// Mipmap chains as GLU builds them (gluBuild2DMipmaps), on the CPU.
#pragma once

#include <vector>

#include <GL/gl.h>

namespace gl11 {

struct MipLevel {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // tightly packed, `components` bytes a pixel
};

// Bytes a pixel of user data has in `format`.
int FormatComponents(GLenum format);

// GLU's power of two for a side: the nearest one, 3 x 2^k and up rounding up.
int NearestPowerOfTwo(int value);

// Every level from the power-of-two level 0 down to 1 x 1. Sides that are
// not powers of two (or exceed maxSize) are first scaled to the nearest
// (by an area-weighted box filter); each further level averages 2 x 2
// texels, (a + b + c + d + 2) / 4, or a pair, (a + b) / 2, once one side is 1.
std::vector<MipLevel> BuildMipmaps(const unsigned char* data, int width, int height, int components,
                                   int unpackAlignment, int maxSize);

}  // namespace gl11
