// Sprites and surfaces: the round particle, the burst tile, the column glow,
// the colourful pattern and the robot's metal plating.
#include <algorithm>
#include <cmath>

#include "pictures/pictures.h"

namespace pictures {

// White-hot centre, a blue halo, black from the inscribed circle outwards.
Image RoundParticle() {
    const int N = 64;
    Image img(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dx = (float(x) + 0.5f - 32.0f) / 31.0f, dy = (float(y) + 0.5f - 32.0f) / 31.0f;
            float r = std::sqrt(dx * dx + dy * dy);
            float fade = Smooth(1.0f, 0.5f, r);
            // A small hot core and a thin halo: dozens of these overlap as
            // the streams fly past the viewer, so most of the square is dark.
            float core = std::exp(-r * r * 40.0f);
            Rgb c = Hex(0x2A5CFF) * (std::exp(-r * r * 8.0f) * 0.12f) + Hex(0x8CD8FF) * (std::exp(-r * r * 18.0f) * 0.22f) +
                    Rgb{0.82f, 0.9f, 1.0f} * (core * 0.85f);
            img.At(x, y) = c * fade;
        }
    CrushBlacks(img, 2.0f);
    return img;
}

// A glowing blue square: a bright rim, a softer inside, black at the edges.
Image BlueTile() {
    const int N = 128;
    Image img(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dx = std::fabs((float(x) + 0.5f - 64.0f) / 63.0f), dy = std::fabs((float(y) + 0.5f - 64.0f) / 63.0f);
            // Rounded-square distance.
            float d = std::pow(std::pow(dx, 8.0f) + std::pow(dy, 8.0f), 0.125f);
            float fade = Smooth(1.0f, 0.8f, d);
            float rim = std::exp(-std::pow((d - 0.68f) / 0.06f, 2.0f));
            float glow = std::exp(-std::pow((d - 0.68f) / 0.1f, 2.0f));
            float inner = Smooth(0.7f, 0.2f, d);
            float sheen = 0.5f + 0.5f * std::sin((dx - dy) * 6.0f);
            // Kept far under white: a burst stacks dozens of these.
            // The inside stays black: squares right at the viewer cover the
            // whole view with it.
            // The 48 - 50 s burst lands on the brightest stretch of the stage.
            Rgb c = Hex(0x1040FF) * (glow * 0.05f) + Hex(0x50C0FF) * (rim * 0.08f) + Grey(rim * rim * 0.025f) +
                    Hex(0x0A2A90) * (inner * 0.015f * sheen);
            img.At(x, y) = c * fade;
        }
    CrushBlacks(img, 2.0f);
    return img;
}

// The rungs of light the columns are made of: the top and bottom edges of a
// square in white light, which the columns tint yellow and red. Fifteen
// squares stack 10 units apart in each column, so their sides would lie on
// top of each other fifteen deep, half a dozen squares cover any point, and
// the two pairs of columns overlap: only the horizontal edges glow, each on
// its own height, and everything else is black, so the stack reads as a
// ladder of light instead of melting into one white block.
Image SquareGlow() {
    const int N = 64;
    Image img(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dx = std::fabs((float(x) + 0.5f - 32.0f) / 31.0f), dy = std::fabs((float(y) + 0.5f - 32.0f) / 31.0f);
            float line = std::exp(-std::pow((dy - 0.84f) / 0.05f, 2.0f));
            float halo = std::exp(-std::pow((dy - 0.84f) / 0.13f, 2.0f));
            float across = Smooth(0.98f, 0.7f, dx);  // brightest in the middle of the rung
            img.At(x, y) = Grey((line * 0.42f + halo * 0.08f) * across * Smooth(1.0f, 0.96f, dy));
        }
    CrushBlacks(img, 2.0f);
    return img;
}

// A classic interference plasma through a bright disco palette (it is also
// multiplied over the picture, so no channel drops far), with a soft
// halftone of light dots. The middle of the square is what fills the view.
Image Colourful() {
    const int N = 512;
    Image img(N, N);
    auto dist = [](float x, float y, float cx, float cy) { return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)); };
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float p = std::sin(px / 37.0f) + std::sin(dist(px, py, 190.0f, 230.0f) / 23.0f) +
                      std::sin((px + py) / 51.0f) + std::sin(dist(px, py, 340.0f, 300.0f) / 17.0f) +
                      std::sin(dist(px, py, 256.0f, 120.0f) / 31.0f);
            float ph = p * 0.9f;
            // A cyclic disco palette: magenta, orange, yellow, cyan, violet.
            static const uint32_t keys[5] = {0xFF2AB4, 0xFF7A1E, 0xFFE03C, 0x28E0FF, 0x8A4AFF};
            float k = Fract(p * 0.16f + 0.5f) * 5.0f;
            int k0 = int(k) % 5, k1 = (k0 + 1) % 5;
            float f = Smooth(0.0f, 1.0f, k - std::floor(k));
            Rgb c = Mix(Hex(keys[k0]), Hex(keys[k1]), f);
            c = Mix(Grey(1.0f), c, 0.85f);
            // Bright crests between the colour fields.
            c = c + Grey(0.25f * std::pow(0.5f + 0.5f * std::sin(ph * 2.0f), 8.0f));
            // Halftone dots on a diagonal grid, larger where the plasma peaks.
            float gu = px / 12.0f, gv = py / 12.0f;
            float ru = (gu + gv) * 0.5f, rv = (gu - gv) * 0.5f;
            float fu = Fract(ru) - 0.5f, fv = Fract(rv) - 0.5f;
            float dotR = 0.12f + 0.1f * (0.5f + 0.5f * std::sin(ph * 1.3f));
            float dot = Smooth(dotR + 0.05f, dotR - 0.03f, std::sqrt(fu * fu + fv * fv));
            c = Mix(c, Mix(c, Grey(1.0f), 0.45f), dot * 0.8f);
            img.At(x, y) = c;
        }
    return img;
}

// Riveted steel plates with seams, vents and a hazard strip; tiles.
Image RobotPlating() {
    const int N = 256;
    struct Panel {
        float x0, y0, x1, y1;
        int kind;  // 0 plain, 1 vents, 2 hazard stripes, 3 darker
    };
    const Panel panels[] = {
        {0, 0, 128, 128, 0},   {128, 0, 256, 64, 3},    {128, 64, 256, 128, 1}, {0, 128, 96, 256, 3},
        {96, 128, 256, 192, 0}, {96, 192, 176, 256, 1}, {176, 192, 256, 256, 2},
    };
    Mask height(N, N);
    Image albedo(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            for (int i = 0; i < int(sizeof panels / sizeof panels[0]); ++i) {
                const Panel& p = panels[i];
                if (px < p.x0 || px >= p.x1 || py < p.y0 || py >= p.y1) continue;
                float edge = std::min(std::min(px - p.x0, p.x1 - px), std::min(py - p.y0, p.y1 - py));
                float h = Smooth(1.5f, 6.0f, edge);
                float brushed = Fbm(px / 40.0f + float(i) * 3.0f, py / 1.5f, 600 + uint32_t(i), 3, 0);
                float tone = (p.kind == 3 ? 0.42f : 0.6f) + 0.12f * (brushed - 0.5f) + 0.04f * float(i % 3);
                Rgb a = Rgb{tone * 0.92f, tone * 0.97f, tone * 1.08f};
                if (p.kind == 3) a = Rgb{tone * 0.74f, tone * 0.78f, tone * 1.18f};  // painted blue plates
                if (p.kind == 1) {
                    // Vent slots: recessed horizontal bars.
                    float sy = Fract((py - p.y0 - 8.0f) / 12.0f);
                    bool inBand = px > p.x0 + 14 && px < p.x1 - 14 && py > p.y0 + 8 && py < p.y1 - 8;
                    if (inBand) {
                        float slot = Smooth(0.25f, 0.35f, sy) * Smooth(0.8f, 0.7f, sy);
                        h -= slot * 0.8f;
                        a = a * (1.0f - slot * 0.75f);
                    }
                }
                if (p.kind == 2) {
                    float stripe = Fract((px + py) / 22.0f);
                    bool inside = edge > 7.0f;
                    if (inside) a = stripe < 0.5f ? Hex(0xE8B418) : Hex(0x141210);
                }
                // Rivets: corners and every 32 pixels along the edges.
                for (float rx = p.x0 + 9; rx < p.x1 - 4; rx += 32) {
                    for (float ry : {p.y0 + 9, p.y1 - 9}) {
                        float d = std::sqrt((px - rx) * (px - rx) + (py - ry) * (py - ry));
                        if (d < 3.6f) h = std::max(h, 1.0f + std::sqrt(1.0f - (d / 3.6f) * (d / 3.6f)) * 0.9f);
                    }
                }
                // Grime in the panel corners and along the seams.
                float grime = Fbm(px / 18.0f, py / 18.0f, 700, 4, N / 18 + 1);
                a = a * (1.0f - 0.35f * Smooth(12.0f, 2.0f, edge) * grime - 0.15f * Smooth(0.55f, 0.8f, grime));
                height.At(x, y) = h;
                albedo.At(x, y) = a;
            }
        }
    Image img(N, N);
    const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            int xl = (x + N - 1) % N, xr = (x + 1) % N, yu = (y + N - 1) % N, yd = (y + 1) % N;
            float gx = (height.At(xr, y) - height.At(xl, y)) * 2.0f;
            float gy = (height.At(x, yd) - height.At(x, yu)) * 2.0f;
            float nx = -gx, ny = -gy, nz = 1.0f;
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len;
            ny /= len;
            nz /= len;
            float diff = std::max(0.0f, nx * lx + ny * ly + nz * lz);
            float hx = lx, hy = ly, hz = lz + 1.0f;
            float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
            float specular = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 30.0f);
            float seamShadow = Smooth(0.0f, 0.6f, height.At(x, y));
            Rgb c = albedo.At(x, y) * (0.35f + 0.85f * diff) * (0.35f + 0.65f * seamShadow) +
                    Hex(0xDDEBFF) * (specular * 0.55f);
            img.At(x, y) = c;
        }
    return img;
}

}  // namespace pictures
