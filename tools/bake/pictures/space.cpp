// Space and reflection pictures: the intro's background, the two star
// fields the scenes sphere-map and add, and the chrome environment.
#include <algorithm>
#include <cmath>

#include "pictures/pictures.h"

namespace pictures {
namespace {

constexpr float kPiF = 3.14159265f;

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

// Stars and nebula, sphere-mapped on the stage's models and backdrops and on
// every model of the hall. The stage's backdrops show its middle as it is
// (texture coordinates about 0.3 to 0.9 across, 0.2 to 0.8 up); sphere
// mapped, a surface whose normal is (x, y) seen from the front shows the
// texel at (x, y) / 2 + 1/2, so in the hall the middle is the back wall seen
// from the front, and the ring gives each side of the hall a colour of its
// own: teal on the left wall (normals to the right), amber on the right
// wall, a glossy violet dance floor with streaks of light (normals up), gold
// under the truss. Each camera of the dance sees another mix of them.
Image Space() {
    const int N = 512;
    Image img(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float nx = px / N * 2.0f - 1.0f, ny = 1.0f - py / N * 2.0f;
            Rgb c = Mix(Hex(0x0C0830), Hex(0x040414), Clamp01(py / float(N)));
            c = c + Nebula(px, py, 500, 150.0f) * 1.15f;
            // The sides of the hall, by direction.
            float gas = 0.55f + 0.45f * Fbm(px / 70.0f, py / 70.0f, 520, 4);
            float right = Smooth(0.42f, 0.62f, nx) * Smooth(0.75f, 0.5f, std::fabs(ny));
            float left = Smooth(-0.42f, -0.62f, nx) * Smooth(0.75f, 0.5f, std::fabs(ny));
            float up = Smooth(0.42f, 0.6f, ny), down = Smooth(-0.42f, -0.6f, ny);
            Rgb teal = Mix(Hex(0x0E8C86), Hex(0x3CF0C8), gas * gas);
            Rgb amber = Mix(Hex(0xA04A0E), Hex(0xFFB040), gas * gas);
            float streak = std::pow(0.5f + 0.5f * std::sin(px * 0.09f + 3.0f * Fbm(px / 90.0f, py / 40.0f, 530, 3)), 12.0f);
            Rgb floor = Hex(0x3A1A78) * (0.6f + 0.5f * gas) + Mix(Hex(0x40E0FF), Hex(0xFF50C8), Fbm(px / 120.0f, 0.5f, 531, 2)) * (streak * 0.9f);
            Rgb gold = Mix(Hex(0x8A5A10), Hex(0xFFD870), gas * gas);
            c = Mix(c, teal * 0.9f, right);
            c = Mix(c, amber * 0.9f, left);
            c = Mix(c, floor, up);
            c = Mix(c, gold * 0.8f, down);
            img.At(x, y) = c;
        }
    AddStars(img, 77, 700, 1.0f, 1.0f);
    AddGlow(img, 350.0f, 170.0f, 40.0f, Hex(0xFFC8F0), 0.6f);
    return img;
}

// The second space picture has two jobs. Added over whole scenes (sphere
// mapped on squares that fill the view, which only reach its middle) it is a
// dark sky of stars and thin gas. Sphere mapped on the figures and the logo
// wall it is the light they reflect: seen from the front a surface whose
// normal is (x, y) shows the texel at (x, y) / 2 + 1/2, so the ring round the
// middle is a studio of coloured lights by direction: warm gold from above
// with a white band under it, teal from below with a cyan band over it,
// magenta from the left and violet from the right.
namespace {

Rgb StudioLight(float nx, float ny) {
    float r = std::sqrt(nx * nx + ny * ny);
    Rgb up = ny > 0.74f ? Mix(Hex(0xFFD25A), Hex(0xFF8A1E), Smooth(0.8f, 1.0f, ny))   // gold, amber at the rim
                        : Mix(Hex(0xF4EEFF), Hex(0xFFE8B0), Smooth(0.66f, 0.74f, ny));  // white softbox
    up = Mix(Hex(0xC04A9A) * 0.55f, up, Smooth(0.56f, 0.64f, ny));                     // pink haze below it
    Rgb down = ny < -0.74f ? Mix(Hex(0x18D8C8), Hex(0x1060E0), Smooth(-0.8f, -1.0f, ny))  // teal, blue at the rim
                           : Mix(Hex(0x9CF4FF), Hex(0x30E0E8), Smooth(-0.66f, -0.74f, ny));  // cyan band
    down = Mix(Hex(0x2A6AC0) * 0.55f, down, Smooth(-0.56f, -0.64f, ny));
    Rgb side = nx < 0 ? Hex(0xE02AB4) : Hex(0x7A4CFF);
    side = side * (0.35f + 0.55f * Smooth(0.5f, 0.9f, std::fabs(nx)));
    // Blend by direction: above, below or to the side.
    float wu = Smooth(0.3f, 0.62f, ny), wd = Smooth(-0.3f, -0.62f, ny);
    Rgb c = Mix(side, up, wu);
    c = Mix(c, down, wd);
    // Nothing of it in the middle: that is the sky.
    return c * Smooth(0.3f, 0.44f, r);
}

}  // namespace

Image DarkSpace() {
    const int N = 512;
    Image img(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float nx = px / N * 2.0f - 1.0f, ny = 1.0f - py / N * 2.0f;
            float r = std::sqrt(nx * nx + ny * ny);
            // The sky. Squares that fill the view stretch the middle of the
            // picture (about 150 x 90 texels) some six times, so its gas is
            // drawn at that scale: clouds of teal, blue and magenta 30 to 60
            // texels across, torn by dark lanes, with bright filaments, over a
            // deep blue. Its mean stays about what the old faint gas added.
            float warpX = Fbm(px / 70.0f + 3.1f, py / 70.0f, 1701, 4) - 0.5f;
            float warpY = Fbm(px / 70.0f, py / 70.0f + 7.7f, 1702, 4) - 0.5f;
            float wx = px / 46.0f + warpX * 1.8f, wy = py / 46.0f + warpY * 1.8f;
            float body = Fbm(wx, wy, 1703, 5);
            float dust = Smooth(0.5f, 0.68f, Fbm(wx * 1.4f + 11.0f, wy * 1.4f, 1706, 4));
            float fil = Ridged(wx * 1.5f, wy * 1.5f, 1704, 5);
            float hue = Fbm(px / 110.0f, py / 110.0f, 1705, 3);
            Rgb ramp = hue < 0.5f ? Mix(Hex(0x1848FF), Hex(0x12C8B4), Smooth(0.34f, 0.48f, hue))
                                  : Mix(Hex(0x12C8B4), Hex(0xD02AC0), Smooth(0.54f, 0.7f, hue));
            float dens = Smooth(0.4f, 0.72f, body) * (1.0f - 0.8f * dust);
            Rgb sky = Hex(0x05061A) + ramp * (0.02f + dens * 0.34f) +
                      Mix(ramp, Grey(1.0f), 0.45f) * (Smooth(0.55f, 0.92f, fil) * dens * 0.5f);
            // Towards the ring the sky gives way to the lights.
            float ring = Smooth(0.3f, 0.44f, r);
            Rgb c = sky * (1.0f - ring) + StudioLight(nx, ny);
            // Outside the circle nothing is ever sphere mapped: repeat the rim.
            img.At(x, y) = c;
        }
    AddStars(img, 99, 200, 1.1f, 0.9f);
    // More and brighter stars in the sky itself.
    for (int i = 0; i < 60; ++i) {
        float a = Hash01(1717, uint32_t(i), 1) * 2.0f * kPiF, d = std::sqrt(Hash01(1717, uint32_t(i), 2)) * 0.34f;
        float x = (0.5f + 0.5f * d * std::cos(a)) * N, y = (0.5f - 0.5f * d * std::sin(a)) * N;
        float m = Hash01(1717, uint32_t(i), 3);
        AddGlow(img, x, y, 0.6f + 1.4f * m * m, Hash01(1717, uint32_t(i), 4) < 0.4f ? Hex(0xBFD4FF) : Grey(1.0f),
                0.6f + 1.6f * m);
    }
    AddGlow(img, 150.0f, 300.0f, 16.0f, Hex(0x8CB8FF), 0.5f);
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
