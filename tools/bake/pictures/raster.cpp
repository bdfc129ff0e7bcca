/*
 * Draws in floating point: shapes are filled as coverage into a Mask, masks are blurred, merged or
 * grown, and Add or Over then uses them to put colour into an Image. Operations that combine masks
 * and images walk them by the same index, so both must have the same size. Colours may go above 1
 * while glows pile up; ToBytes clamps them at the end. Noise and stars take their randomness from
 * Hash, which depends only on its arguments, so the same seeds give the same picture.
 */
#include "pictures/raster.h"

#include <algorithm>
#include <cmath>

namespace pictures {

// Takes 0xRRGGBB and ignores the top byte: 0xFF3CC8 gives 1.0, 60/255 and 200/255.
Rgb Hex(uint32_t rgb) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f};
}

// One turn of the colour wheel per unit of h, wrapped by Fract. For h = 1/3 the scaled value is 2,
// so r = 0, g = 1 and b = 0: pure green; 0 is red and 2/3 is blue.
Rgb Hue(float h) {
    h = Fract(h) * 6.0f;
    float r = Clamp01(std::fabs(h - 3.0f) - 1.0f);
    float g = Clamp01(2.0f - std::fabs(h - 2.0f));
    float b = Clamp01(2.0f - std::fabs(h - 4.0f));
    return {r, g, b};
}

float Luma(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Eased step from 0 at e0 to 1 at e1. Passing e0 above e1 reverses it: Smooth(0.3, 0.2, x) is 1 up
// to 0.2 and 0 from 0.3. The two must differ, as their difference is the divisor.
float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Uses floor, not truncation, so negative values keep the same rising ramp: -0.25 gives 0.75.
float Fract(float v) { return v - std::floor(v); }

// Bilinear lookup with pixel centres at half coordinates: x = 0.5 returns column 0 exactly, x =
// 1.0 an even mix of columns 0 and 1. Positions outside the picture repeat its border pixels.
Rgb Image::Sample(float x, float y) const {
    x = std::min(std::max(x - 0.5f, 0.0f), float(width - 1));
    y = std::min(std::max(y - 0.5f, 0.0f), float(height - 1));
    int x0 = int(x), y0 = int(y);
    int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    float fx = x - float(x0), fy = y - float(y0);
    Rgb a = Mix(At(x0, y0), At(x1, y0), fx);
    Rgb b = Mix(At(x0, y1), At(x1, y1), fx);
    return Mix(a, b, fy);
}

void Image::Fill(Rgb c) { std::fill(px.begin(), px.end(), c); }

// Adds light without clamping either the mask or the result, so overlapping glows can go beyond 1.
void Image::Add(const Mask& m, Rgb colour, float gain) {
    for (size_t i = 0; i < px.size(); ++i) px[i] = px[i] + colour * (m.v[i] * gain);
}

// Blends towards the colour. The weight is clamped because one above 1 would overshoot the colour.
void Image::Over(const Mask& m, Rgb colour) {
    for (size_t i = 0; i < px.size(); ++i) px[i] = Mix(px[i], colour, Clamp01(m.v[i]));
}

void Image::Over(const Mask& m, const Image& layer) {
    for (size_t i = 0; i < px.size(); ++i) px[i] = Mix(px[i], layer.px[i], Clamp01(m.v[i]));
}

std::vector<uint8_t> ToBytes(const Image& img) {
    std::vector<uint8_t> out(size_t(img.width) * img.height * 3);
    // Clamps before rounding so that overbright values become 255 instead of wrapping in the byte;
    // 0.5 becomes 128.
    auto q = [](float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); };
    for (size_t i = 0; i < img.px.size(); ++i) {
        out[i * 3 + 0] = q(img.px[i].r);
        out[i * 3 + 1] = q(img.px[i].g);
        out[i * 3 + 2] = q(img.px[i].b);
    }
    return out;
}

// Relies on unsigned wraparound, and multiplication binds before the xor. The shifts and
// multiplies spread each input over the word, so neighbouring coordinates give unrelated values.
// Changing a constant changes the patterns drawn from it.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result stays below 1. Converting all
// 32 bits could round up to 1.0.
float Hash01(uint32_t a, uint32_t b, uint32_t c) { return float(Hash(a, b, c) >> 8) * (1.0f / 16777216.0f); }

namespace {
// Slope and curvature are zero at 0 and 1, so noise cells join without visible creases.
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
// Folds a lattice index into 0..period-1, also below zero: with period 4, -1 becomes 3 and 4
// becomes 0. A period of zero or less means no repeat.
inline uint32_t Wrap(int v, int period) {
    if (period <= 0) return uint32_t(v);
    int m = v % period;
    return uint32_t(m < 0 ? m + period : m);
}

// Sums octave(o, x, y, period) over the octaves, each at twice the frequency
// and half the weight of the one before, normalised to the weights' sum.
template <typename Octave>
float Octaves(float x, float y, int octaves, int period, Octave octave) {
    // Needs at least one octave, or the final division is 0/0. Three octaves weigh 0.5, 0.25 and
    // 0.125, and norm is 0.875.
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * octave(o, x, y, period);
        norm += amp;
        x *= 2.0f;
        y *= 2.0f;
        // Doubles along with the coordinates, so each octave repeats over the same distance and
        // the sum still tiles. Zero is left as no repeat.
        if (period) period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}
}  // namespace

// Value noise: hashes the four lattice corners around the point and blends them with faded
// weights. With period 4, the cell from 3 to 4 blends towards corner 0, so the right edge meets
// the left.
float Noise(float x, float y, uint32_t seed, int period) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = Fade(x - fx), ty = Fade(y - fy);
    uint32_t x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
    uint32_t y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
    float a = Hash01(x0, y0, seed), b = Hash01(x1, y0, seed);
    float c = Hash01(x0, y1, seed), d = Hash01(x1, y1, seed);
    float ab = a + (b - a) * tx, cd = c + (d - c) * tx;
    return ab + (cd - ab) * ty;
}

float Fbm(float x, float y, uint32_t seed, int octaves, int period) {
    return Octaves(x, y, octaves, period, [seed](int o, float ox, float oy, int operiod) {
        // A separate seed per octave keeps the layers from reusing the same lattice values.
        return Noise(ox, oy, seed + uint32_t(o) * 101u, operiod);
    });
}

float Ridged(float x, float y, uint32_t seed, int octaves, int period) {
    // Carried from one octave to the next by reference, so Octaves has to call the lambda in
    // order, coarse to fine.
    float weight = 1.0f;
    return Octaves(x, y, octaves, period, [seed, &weight](int o, float ox, float oy, int operiod) {
        // Folds the noise so that its middle value, 0.5, becomes a crest of 1. A first octave
        // folded to 0.8 squares to 0.64 and passes on a weight of 0.96; one folded to 0.4 passes
        // on only 0.24, so fine detail gathers on the ridges.
        float n = 1.0f - std::fabs(Noise(ox, oy, seed + uint32_t(o) * 131u, operiod) * 2.0f - 1.0f);
        n = n * n * weight;
        weight = Clamp01(n * 1.5f);
        return n;
    });
}

namespace {

// One box pass along rows (horizontal) of a float plane with stride.
template <typename T>
void BoxPass(std::vector<T>& data, int w, int h, int radius, bool horizontal) {
    if (radius <= 0) return;
    int len = horizontal ? w : h, lines = horizontal ? h : w;
    // The line is copied first because results overwrite data while the running sum still needs
    // the old values.
    std::vector<T> line(static_cast<size_t>(len));
    float inv = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        auto idx = [&](int i) { return horizontal ? size_t(l) * w + i : size_t(i) * w + l; };
        for (int i = 0; i < len; ++i) line[i] = data[idx(i)];
        T acc{};
        // Zero outside the picture: glows fade out at the edges.
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < len) acc = acc + line[i];
        for (int i = 0; i < len; ++i) {
            data[idx(i)] = acc * inv;
            // Slides the window by one: with radius 1, after writing pixel 1 the sum gains pixel 3
            // and drops pixel 0. The cost per pixel therefore does not grow with the radius.
            int add = i + radius + 1, sub = i - radius;
            if (add < len) acc = acc + line[add];
            if (sub >= 0) acc = acc - line[sub];
        }
    }
}

// Supplies the operators BoxPass uses; the zero default lets its sum start empty.
struct F1 {
    float v = 0;
    F1 operator+(F1 o) const { return {v + o.v}; }
    F1 operator-(F1 o) const { return {v - o.v}; }
    F1 operator*(float s) const { return {v * s}; }
};

}  // namespace

// Three box passes in each direction come close to a Gaussian. The reach is three times the
// radius, so radius 5 spreads up to 15 pixels.
Mask Blur(const Mask& m, int radius) {
    std::vector<F1> d(m.v.size());
    for (size_t i = 0; i < d.size(); ++i) d[i].v = m.v[i];
    for (int p = 0; p < 3; ++p) {
        BoxPass(d, m.width, m.height, radius, true);
        BoxPass(d, m.width, m.height, radius, false);
    }
    Mask out(m.width, m.height);
    // Rounding in the running sum can leave values slightly below zero, which are cut off here.
    for (size_t i = 0; i < d.size(); ++i) out.v[i] = std::max(d[i].v, 0.0f);
    return out;
}

Image Blur(const Image& img, int radius) {
    Image out = img;
    for (int p = 0; p < 3; ++p) {
        BoxPass(out.px, img.width, img.height, radius, true);
        BoxPass(out.px, img.width, img.height, radius, false);
    }
    return out;
}

Mask Max(const Mask& a, const Mask& b) {
    Mask out = a;
    for (size_t i = 0; i < out.v.size(); ++i) out.v[i] = std::max(a.v[i], b.v[i]);
    return out;
}

// Grows a mask by blurring it and lifting the faint fringe: coverage of 0.25 or more becomes full,
// 0.02 or less becomes none. Max with the original keeps thin parts that the blur would weaken.
// The radius is halved as an integer, so 2 and 3 give the same result.
Mask Dilate(const Mask& m, int radius) {
    Mask b = Blur(m, std::max(1, radius / 2));
    for (float& v : b.v) v = Smooth(0.02f, 0.25f, v);
    return Max(m, b);
}

void FillEllipse(Mask& m, float cx, float cy, float rx, float ry, float value) {
    int x0 = std::max(0, int(cx - rx - 2)), x1 = std::min(m.width - 1, int(cx + rx + 2));
    int y0 = std::max(0, int(cy - ry - 2)), y1 = std::min(m.height - 1, int(cy + ry + 2));
    float scale = std::min(rx, ry);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            // Exact for a circle. On a stretched ellipse the edge softens along the long axis:
            // with radii 10 and 5, one pixel beyond the long end counts as only 0.5.
            float d = (std::sqrt(dx * dx + dy * dy) - 1.0f) * scale;  // about pixels outside
            float c = Clamp01(0.5f - d) * value;
            // Takes the larger coverage instead of the sum, so overlapping shapes merge without
            // building up at the joins.
            m.At(x, y) = std::max(m.At(x, y), c);
        }
    }
}

void FillRoundRect(Mask& m, float x0, float y0, float x1, float y1, float radius, float value) {
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // Half sizes of an inner rectangle, inset by the radius; distance from it minus the radius
    // gives the rounded corners. A 40 by 20 box with radius 8 has an inner half size of 12 by 2.
    float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    int ix0 = std::max(0, int(x0) - 1), ix1 = std::min(m.width - 1, int(x1) + 1);
    int iy0 = std::max(0, int(y0) - 1), iy1 = std::min(m.height - 1, int(y1) + 1);
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            float dx = std::max(std::fabs(float(x) + 0.5f - cx) - hx, 0.0f);
            float dy = std::max(std::fabs(float(y) + 0.5f - cy) - hy, 0.0f);
            float d = std::sqrt(dx * dx + dy * dy) - radius;
            float c = Clamp01(0.5f - d) * value;
            m.At(x, y) = std::max(m.At(x, y), c);
        }
    }
}

// Points are x, y pairs, and the last joins back to the first. Fewer than three points draw
// nothing.
void FillPolygon(Mask& m, const std::vector<float>& xy, float value) {
    size_t n = xy.size() / 2;
    if (n < 3) return;
    float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (size_t i = 1; i < n; ++i) {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    int x0 = std::max(0, int(minX) - 1), x1 = std::min(m.width - 1, int(maxX) + 1);
    int y0 = std::max(0, int(minY) - 1), y1 = std::min(m.height - 1, int(maxY) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int inside = 0;
            // Tests a 4 by 4 grid of points per pixel, so edges have steps of 1/16: four points
            // inside give 0.25.
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    float px = float(x) + (float(sx) + 0.5f) * 0.25f;
                    float py = float(y) + (float(sy) + 0.5f) * 0.25f;
                    bool in = false;
                    for (size_t i = 0, j = n - 1; i < n; j = i++) {
                        float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                        // Even-odd rule: each edge crossed to the right of the point flips the
                        // state. Comparing both ends with the same strict test counts a shared
                        // corner once and skips level edges before the division by yj - yi.
                        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
                    }
                    inside += in;
                }
            }
            float c = float(inside) / 16.0f * value;
            m.At(x, y) = std::max(m.At(x, y), c);
        }
    }
}

void AddGlow(Image& img, float cx, float cy, float radius, Rgb colour, float gain) {
    int x0 = std::max(0, int(cx - radius * 3)), x1 = std::min(img.width - 1, int(cx + radius * 3));
    int y0 = std::max(0, int(cy - radius * 3)), y1 = std::min(img.height - 1, int(cy + radius * 3));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float dx = (float(x) + 0.5f - cx) / radius, dy = (float(y) + 0.5f - cy) / radius;
            float d2 = dx * dx + dy * dy;
            if (d2 >= 9.0f) continue;
            // Brings the glow smoothly to zero at three radii, where the loop stops, so no rim
            // shows.
            float edge = 1.0f - d2 / 9.0f;
            float v = (std::exp(-d2 * 2.0f) + 0.25f / (1.0f + d2 * 6.0f)) * edge * edge;
            img.At(x, y) = img.At(x, y) + colour * (v * gain);
        }
    }
}

void AddStars(Image& img, uint32_t seed, int count, float brightness, float sizeScale) {
    // Each property of a star is hashed from the seed, its index and a channel number, so raising
    // the count adds stars without moving the earlier ones.
    for (int i = 0; i < count; ++i) {
        float x = Hash01(seed, uint32_t(i), 1) * float(img.width);
        float y = Hash01(seed, uint32_t(i), 2) * float(img.height);
        float m = Hash01(seed, uint32_t(i), 3);
        float mag = m * m * m * m;  // many faint stars, a few bright ones
        float tint = Hash01(seed, uint32_t(i), 4);
        Rgb c = tint < 0.3f ? Hex(0xBFD4FF) : (tint < 0.45f ? Hex(0xFFE2B8) : Grey(1.0f));
        float r = (0.45f + 1.4f * mag) * sizeScale;
        AddGlow(img, x, y, r, c, brightness * (0.25f + 1.6f * mag));
        // mag is the fourth power of m, so this needs m above about 0.86: roughly one star in
        // seven.
        if (mag > 0.55f) {  // cross flare on the brightest
            float len = r * 9.0f;
            // Draws both arms in one loop, fading with the cube of the distance left. The centre
            // pixel receives both, adding up to the full brightness.
            for (int k = -int(len); k <= int(len); ++k) {
                float f = 1.0f - std::fabs(float(k)) / len;
                float v = f * f * f * 0.5f * brightness;
                int px = int(x) + k, py = int(y);
                if (px >= 0 && px < img.width && py >= 0 && py < img.height) img.At(px, py) = img.At(px, py) + c * v;
                px = int(x);
                py = int(y) + k;
                if (px >= 0 && px < img.width && py >= 0 && py < img.height) img.At(px, py) = img.At(px, py) + c * v;
            }
        }
    }
}

// Averages f by f blocks. The size is divided as integers, so leftover columns and rows are
// dropped: width 10 with f = 4 gives 2 and ignores the last two columns.
Image Downsample(const Image& img, int f) {
    Image out(img.width / f, img.height / f);
    float inv = 1.0f / float(f * f);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            Rgb s;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) s = s + img.At(x * f + i, y * f + j);
            out.At(x, y) = s * inv;
        }
    return out;
}

// The threshold is in byte units and each channel is tested alone: at 12, a pixel of 20, 8, 3
// becomes 20, 0, 0.
void CrushBlacks(Image& img, float threshold) {
    float t = threshold / 255.0f;
    for (Rgb& c : img.px) {
        if (c.r < t) c.r = 0;
        if (c.g < t) c.g = 0;
        if (c.b < t) c.b = 0;
    }
}

}  // namespace pictures
