// Space and reflection pictures: the intro's background, the two star
// fields the scenes sphere-map and add, and the chrome environment.
#include <algorithm>
#include <cmath>

#include "pictures/pictures.h"

namespace pictures {
namespace {

// Nebula colour at a point: layered noise through a blue-violet-magenta ramp.
Rgb Nebula(float x, float y, uint32_t seed, float scale) {
    float warpX = Fbm(x / scale + 3.1f, y / scale, seed + 1, 4) - 0.5f;
    float warpY = Fbm(x / scale, y / scale + 7.7f, seed + 2, 4) - 0.5f;
    float wx = x / scale + warpX * 1.6f, wy = y / scale + warpY * 1.6f;
    float body = Fbm(wx, wy, seed + 3, 6);
    float fil = Ridged(wx * 1.7f, wy * 1.7f, seed + 4, 5);
    float hue = Fbm(wx * 0.4f, wy * 0.4f, seed + 5, 3);
    Rgb ramp = hue < 0.5f ? Mix(Hex(0x1A3CFF), Hex(0x7A1EE0), Smooth(0.25f, 0.5f, hue))
                          : Mix(Hex(0x7A1EE0), Hex(0xFF2AA0), Smooth(0.5f, 0.72f, hue));
    float dens = Smooth(0.38f, 0.8f, body);
    return ramp * (dens * 0.7f) + Mix(ramp, Grey(1.0f), 0.35f) * (Smooth(0.35f, 0.9f, fil) * dens * 0.8f);
}

}  // namespace

// The square is seen from 2000 units away, so its middle (about 55 % of the
// width, 41 % of the height) fills the letterboxed view, which stretches it
// 1.35 times sideways: round things are drawn 1.35 times narrower.
Image IntroBackground() {
    const int N = 1024;
    const float aspect = 1.352f;
    Image img(N, N);
    const float cx = 400.0f, cy = 420.0f;  // the core, up and left of the logo's path
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float dx = (px - cx) * aspect, dy = py - cy;
            float r = std::sqrt(dx * dx + dy * dy);
            Rgb c = Mix(Hex(0x0A0620), Hex(0x02010A), Clamp01(r / 700.0f));
            c = c + Nebula(px, py, 900, 260.0f) * 0.85f;
            // Rays from the bright core behind the centre.
            float ang = std::atan2(dy, dx);
            float rays = Fbm(ang * 6.0f + 40.0f, 0.5f, 77, 3, 0);
            float rayFade = std::exp(-r / 260.0f);
            c = c + Hex(0x9C6CFF) * (Smooth(0.45f, 0.8f, rays) * rayFade * 0.7f);
            c = c + Hex(0xFFD0F0) * (std::exp(-r / 50.0f) * 0.8f) + Hex(0xB050FF) * (std::exp(-r / 160.0f) * 0.35f);
            img.At(x, y) = c;
        }
    }
    AddStars(img, 4321, 900, 0.85f, 1.3f);
    // A planet rising at the bottom of the view, its rim lit in cyan.
    const float pcx = 512.0f, pcy = 1130.0f, pr = 480.0f;
    for (int y = 500; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            float dx = (float(x) + 0.5f - pcx) * aspect, dy = float(y) + 0.5f - pcy;
            float r = std::sqrt(dx * dx + dy * dy);
            float cover = Clamp01(pr - r + 0.5f);
            float rim = std::exp(-std::fabs(r - pr) / 10.0f) + (r > pr ? std::exp(-(r - pr) / 40.0f) * 0.5f : 0.0f);
            float top = Clamp01(-dy / pr);
            Rgb atm = Mix(Hex(0x1E70FF), Hex(0x40FFF0), top);
            Rgb& c = img.At(x, y);
            if (cover > 0.0f) {
                float bands = Fbm(float(x) / 200.0f, float(y) / 14.0f, 55, 4);
                float inner = Clamp01((pr - r) / 160.0f);
                Rgb surf = Mix(Hex(0x241044), Hex(0x0A0618), inner) * (0.7f + 0.6f * bands);
                c = Mix(c, surf, cover);
            }
            c = c + atm * (rim * (0.4f + 0.9f * top));
        }
    }
    return img;
}

// Stars and nebula, sphere-mapped on the stage's models and backdrops.
Image Space() {
    const int N = 512;
    Image img(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            Rgb c = Mix(Hex(0x0C0830), Hex(0x040414), Clamp01(py / float(N)));
            img.At(x, y) = c + Nebula(px, py, 500, 150.0f) * 1.15f;
        }
    AddStars(img, 77, 700, 1.0f, 1.0f);
    AddGlow(img, 350.0f, 170.0f, 40.0f, Hex(0xFFC8F0), 0.6f);
    return img;
}

// Darker space, added over whole scenes: mostly black, with stars and thin
// wisps of gas. Its mean brightness stays near a tenth.
Image DarkSpace() {
    const int N = 512;
    Image img(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            Rgb n = Nebula(px, py, 1700, 190.0f);
            // Only the brightest filaments survive.
            float l = Luma(n);
            img.At(x, y) = n * (Smooth(0.05f, 0.45f, l) * 1.1f) + Hex(0x0A0820) * 0.5f;
        }
    // A faint violet haze round the middle: what sphere-mapped surfaces
    // facing the viewer reflect.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dx = (float(x) + 0.5f - 256.0f) / 256.0f, dy = (float(y) + 0.5f - 256.0f) / 256.0f;
            float r2 = dx * dx + dy * dy;
            float n = Fbm(float(x) / 90.0f, float(y) / 90.0f, 1900, 4);
            img.At(x, y) = img.At(x, y) + Hex(0x5A3CC8) * (std::exp(-r2 * 4.0f) * (0.12f + 0.4f * n * n));
        }
    AddStars(img, 99, 520, 1.1f, 0.9f);
    AddGlow(img, 130.0f, 380.0f, 22.0f, Hex(0x8CB8FF), 0.5f);
    CrushBlacks(img, 3.0f);
    return img;
}

// A sphere map of a studio sky over a dark floor: for each texel the
// reflected direction of a mirror ball is looked up in the environment.
Image ChromeReflection() {
    const int N = 512;
    Image img(N, N);
    // Light spots (directions, normalised below) and their colours.
    struct Spot {
        float x, y, z, size;
        uint32_t colour;
    };
    const Spot spots[] = {
        {-0.45f, 0.75f, 0.5f, 0.975f, 0xFFFFFF}, {0.55f, 0.55f, 0.6f, 0.985f, 0xFFF0D8},
        {0.0f, 0.25f, 1.0f, 0.992f, 0xE8F4FF},   {-0.85f, 0.2f, 0.1f, 0.99f, 0xFF60D0},
        {0.85f, 0.15f, -0.2f, 0.99f, 0x40E8FF},
    };
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            float sx = (float(x) + 0.5f) / N * 2.0f - 1.0f;
            float sy = 1.0f - (float(y) + 0.5f) / N * 2.0f;  // up
            float r2 = sx * sx + sy * sy;
            if (r2 > 0.995f) {
                float k = std::sqrt(0.995f / r2);
                sx *= k;
                sy *= k;
                r2 = 0.995f;
            }
            float nz = std::sqrt(1.0f - r2);
            float rx = 2.0f * nz * sx, ry = 2.0f * nz * sy, rz = 2.0f * nz * nz - 1.0f;
            Rgb c;
            if (ry >= 0.0f) {
                float up = std::sqrt(ry);
                float az = std::atan2(rx, rz);
                Rgb horizonTint = Mix(Hex(0xC8A8E0), Hex(0xA8C8F0), 0.5f + 0.5f * std::sin(az));
                c = Mix(horizonTint, Hex(0x2A58B0), Smooth(0.0f, 0.35f, up));
                c = Mix(c, Hex(0x081440), Smooth(0.35f, 1.0f, up));
                // Soft clouds of light.
                float cl = Fbm(rx * 3.0f + 10.0f, rz * 3.0f, 808, 4);
                c = c + Grey(Smooth(0.55f, 0.8f, cl) * 0.25f * (1.0f - up));
            } else {
                float down = std::sqrt(-ry);
                c = Mix(Hex(0x3A2418), Hex(0x08060A), Smooth(0.0f, 0.35f, down));
                // A reflected floor grid near the horizon.
                float gx = rx / std::max(-ry, 0.05f), gz = rz / std::max(-ry, 0.05f);
                float line = std::max(Smooth(0.44f, 0.5f, std::fabs(Fract(gx * 0.5f) - 0.5f)),
                                      Smooth(0.44f, 0.5f, std::fabs(Fract(gz * 0.5f) - 0.5f)));
                c = c + Hex(0x6040A0) * (line * 0.35f * Smooth(0.6f, 0.1f, down));
            }
            // The horizon: a bright band.
            c = c + Hex(0xFFF4E8) * (std::exp(-std::fabs(ry) / 0.025f) * 0.9f);
            for (const Spot& s : spots) {
                float l = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
                float d = (rx * s.x + ry * s.y + rz * s.z) / l;
                float spot = Smooth(s.size - 0.004f, s.size + 0.002f, d) * 1.2f +
                             std::exp(-(1.0f - d) / (1.0f - s.size) * 0.9f) * 0.35f;
                c = c + Hex(s.colour) * spot;
            }
            img.At(x, y) = c;
        }
    }
    return img;
}

}  // namespace pictures
