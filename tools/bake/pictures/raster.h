// Small float raster toolkit for the baked pictures: RGB images and
// single-channel masks, hashed value noise, blurs for glows, antialiased
// shapes. Everything is plain arithmetic on the pixel grid, so the same code
// gives the same bytes on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb Mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
inline Rgb Grey(float v) { return {v, v, v}; }
// 0xRRGGBB to floats.
Rgb Hex(uint32_t rgb);
// Hue 0..1 around the colour wheel, full saturation and value.
Rgb Hue(float h);
float Luma(Rgb c);

float Clamp01(float v);
float Smooth(float e0, float e1, float x);  // smoothstep
float Fract(float v);

// One channel, row-major, row 0 at the top.
struct Mask {
    Mask() = default;
    Mask(int w, int h) : width(w), height(h), v(size_t(w) * h, 0.0f) {}
    float& At(int x, int y) { return v[size_t(y) * width + x]; }
    float At(int x, int y) const { return v[size_t(y) * width + x]; }
    int width = 0, height = 0;
    std::vector<float> v;
};

// RGB floats, row 0 at the top.
struct Image {
    Image() = default;
    Image(int w, int h) : width(w), height(h), px(size_t(w) * h) {}
    Rgb& At(int x, int y) { return px[size_t(y) * width + x]; }
    const Rgb& At(int x, int y) const { return px[size_t(y) * width + x]; }
    Rgb Sample(float x, float y) const;  // bilinear, clamped
    void Fill(Rgb c);
    // Adds colour * mask (the additive look of glows).
    void Add(const Mask& m, Rgb colour, float gain = 1.0f);
    // Lays colour over the picture where the mask covers it.
    void Over(const Mask& m, Rgb colour);
    void Over(const Mask& m, const Image& layer);
    int width = 0, height = 0;
    std::vector<Rgb> px;
};

// 8-bit R, G, B rows, top row first, with rounding and clamping.
std::vector<uint8_t> ToBytes(const Image& img);

// Integer hashes and value noise. Period (in lattice cells) of 0 means no
// wrap; a period makes the noise tile.
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
float Hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);
float Noise(float x, float y, uint32_t seed, int period = 0);
// Fractal sum of octaves, about 0..1.
float Fbm(float x, float y, uint32_t seed, int octaves, int period = 0);
// Ridged fractal sum (bright filaments), about 0..1.
float Ridged(float x, float y, uint32_t seed, int octaves, int period = 0);

// Gaussian-like blur: three box passes of the given radius (pixels).
Mask Blur(const Mask& m, int radius);
Image Blur(const Image& img, int radius);
Mask Max(const Mask& a, const Mask& b);
// Grows (radius > 0) a coverage mask by a soft distance.
Mask Dilate(const Mask& m, int radius);

// Antialiased shapes into masks (coverage 0..1, combined with max).
// Coordinates are pixel units; pixel centres are at +0.5.
void FillEllipse(Mask& m, float cx, float cy, float rx, float ry, float value = 1.0f);
void FillRoundRect(Mask& m, float x0, float y0, float x1, float y1, float radius, float value = 1.0f);
// Polygon by 4x4 supersampling with the even-odd rule.
void FillPolygon(Mask& m, const std::vector<float>& xy, float value = 1.0f);

// Stars: small points of varied size and tint added into img.
void AddStars(Image& img, uint32_t seed, int count, float brightness, float sizeScale = 1.0f);
// A soft round glow with a hot core.
void AddGlow(Image& img, float cx, float cy, float radius, Rgb colour, float gain = 1.0f);

// Downsamples by an integer factor (box filter); for supersampled drawing.
Image Downsample(const Image& img, int factor);

// Sets every channel under the threshold (in 8-bit steps) to exactly zero, so
// additive pictures add nothing where they are black.
void CrushBlacks(Image& img, float threshold);

}  // namespace pictures
