/*
 * Turns a user image into a chain of ever smaller byte images. BuildMipmaps first copies the rows
 * into a packed base without their alignment padding, then picks a power-of-two size and either
 * moves the base into the chain or resamples it with Scale. From there Halve makes each level from
 * the one before it, so rounding in one level carries into the next.
 */
#include "gl11/mipmap.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gl11 {

// Formats not listed count as four components, GL_RGBA and GL_BGRA among them.
int FormatComponents(GLenum format) {
    switch (format) {
        case GL_LUMINANCE:
        case GL_RED:
        case GL_GREEN:
        case GL_BLUE:
        case GL_ALPHA:
            return 1;
        case GL_LUMINANCE_ALPHA:
            return 2;
        case GL_RGB:
        case GL_BGR:
            return 3;
        default:
            return 4;
    }
}

// Halves v until its leading bits decide: ending at 1 rounds down, ending at 3 rounds up. For 5, v
// goes 5, 2, 1 and the result is 4; for 6, v goes 6, 3 with power at 2, and the result is 8.
int NearestPowerOfTwo(int value) {
    if (value <= 0) return 1;
    unsigned v = static_cast<unsigned>(value);
    int power = 1;
    for (;;) {
        if (v == 1) return power;
        if (v == 3) return power * 4;
        v >>= 1;
        power *= 2;
    }
}

namespace {

// Each output texel is the average of the input area it covers, partial
// texels weighted by the part covered; the average is truncated.
MipLevel Scale(const MipLevel& in, int width, int height, int components) {
    MipLevel out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height * components);
    // sx and sy are input texels per output texel. From 3 wide to 4, sx is 0.75, so output texel 1
    // covers 0.75 to 1.5: a quarter of input texel 0 and half of texel 1, together 0.75.
    const float sx = static_cast<float>(in.width) / width;
    const float sy = static_cast<float>(in.height) / height;
    const float area = sx * sy;
    for (int y = 0; y < height; ++y) {
        const float y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            const float x0 = x * sx, x1 = (x + 1) * sx;
            float totals[4] = {0, 0, 0, 0};
            // The limit at in.height, like the one at in.width below, matters when float rounding
            // puts the far edge just past the last texel.
            for (int iy = static_cast<int>(y0); iy < std::min(in.height, static_cast<int>(std::ceil(y1))); ++iy) {
                const float wy = std::min(y1, iy + 1.0f) - std::max(y0, static_cast<float>(iy));
                for (int ix = static_cast<int>(x0); ix < std::min(in.width, static_cast<int>(std::ceil(x1))); ++ix) {
                    const float w = wy * (std::min(x1, ix + 1.0f) - std::max(x0, static_cast<float>(ix)));
                    const unsigned char* p = &in.pixels[(static_cast<size_t>(iy) * in.width + ix) * components];
                    for (int k = 0; k < components; ++k) totals[k] += p[k] * w;
                }
            }
            unsigned char* o = &out.pixels[(static_cast<size_t>(y) * width + x) * components];
            for (int k = 0; k < components; ++k)
                o[k] = static_cast<unsigned char>(std::min(255.0f, totals[k] / area));
        }
    }
    return out;
}

// Expects sides that are powers of two with at least one above 1, which BuildMipmaps ensures. A 1
// x 1 input would make the pair branch read past the pixels.
MipLevel Halve(const MipLevel& in, int components) {
    MipLevel out;
    out.width = std::max(1, in.width / 2);
    out.height = std::max(1, in.height / 2);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * components);
    const size_t row = static_cast<size_t>(in.width) * components;
    unsigned char* o = out.pixels.data();
    if (in.width == 1 || in.height == 1) {
        // One row or one column: pairs, truncated.
        const size_t step = in.height == 1 ? static_cast<size_t>(components) : row;
        const unsigned char* t = in.pixels.data();
        const int n = in.height == 1 ? out.width : out.height;
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < components; ++k) *o++ = static_cast<unsigned char>((t[k] + t[step + k]) / 2);
            t += 2 * step;
        }
        return out;
    }
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* t = in.pixels.data() + row * (2 * static_cast<size_t>(y));
        for (int x = 0; x < out.width; ++x) {
            for (int k = 0; k < components; ++k)
                *o++ = static_cast<unsigned char>((t[k] + t[components + k] + t[row + k] + t[row + components + k] + 2) / 4);
            t += 2 * components;
        }
    }
    return out;
}

}  // namespace

std::vector<MipLevel> BuildMipmaps(const unsigned char* data, int width, int height, int components,
                                   int unpackAlignment, int maxSize) {
    MipLevel base;
    base.width = width;
    base.height = height;
    base.pixels.resize(static_cast<size_t>(width) * height * components);
    const size_t rowBytes = static_cast<size_t>(width) * components;
    const size_t a = static_cast<size_t>(unpackAlignment > 0 ? unpackAlignment : 1);
    // Rounds a row up to the alignment: 5 RGB pixels take 15 bytes, and with alignment 4 the
    // stride is 18 / 4 * 4 = 16.
    const size_t stride = (rowBytes + a - 1) / a * a;
    for (int y = 0; y < height; ++y) std::memcpy(&base.pixels[rowBytes * y], data + stride * y, rowBytes);

    int w = NearestPowerOfTwo(width), h = NearestPowerOfTwo(height);
    // Both sides shrink together to keep their ratio: 2048 x 512 with maxSize 1024 becomes 1024 x
    // 256. The second test ends the loop at 1 x 1 even if maxSize is below 1.
    while ((w > maxSize || h > maxSize) && (w > 1 || h > 1)) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    // Halve finishes its new level before push_back may move the vector's storage, so passing
    // chain.back() to it is sound. A 64 x 16 start gives 7 levels: 64 x 16, 32 x 8, 16 x 4, 8 x 2,
    // 4 x 1, 2 x 1 and 1 x 1.
    std::vector<MipLevel> chain;
    chain.push_back(w == width && h == height ? std::move(base) : Scale(base, w, h, components));
    while (chain.back().width > 1 || chain.back().height > 1) chain.push_back(Halve(chain.back(), components));
    return chain;
}

}  // namespace gl11
