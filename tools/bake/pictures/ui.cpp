// The shell's pictures: the loading card, the overlay's font sheet, the
// cursor and its mask, and the slider's brushed metal.
#include <algorithm>
#include <cmath>

#include "pictures/pictures.h"
#include "pictures/text.h"

namespace pictures {

Image ChromeLetters(const Mask& cov, float top, float bottom, int bevel, float horizon) {
    Mask h = Blur(cov, std::max(1, bevel));
    Image out(cov.width, cov.height);
    const float slope = float(bevel) * 2.2f;
    // Light from the upper left, in front.
    const float lx = -0.45f, ly = -0.62f, lz = 0.64f;
    for (int y = 0; y < cov.height; ++y) {
        for (int x = 0; x < cov.width; ++x) {
            if (cov.At(x, y) <= 0.0f) continue;
            int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, cov.width - 1);
            int y0 = std::max(y - 1, 0), y1 = std::min(y + 1, cov.height - 1);
            float gx = (h.At(x1, y) - h.At(x0, y)) * slope;
            float gy = (h.At(x, y1) - h.At(x, y0)) * slope;
            float nx = -gx, ny = -gy, nz = 1.0f;
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len;
            ny /= len;
            nz /= len;
            float v = (float(y) + 0.5f - top) / (bottom - top) + ny * 0.45f;
            Rgb c;
            if (v < horizon - 0.03f) {
                float s = Clamp01(v / (horizon - 0.03f));
                c = Mix(Hex(0xF4FAFF), Hex(0x3D6FC0), s * s);
            } else if (v < horizon) {
                c = Mix(Hex(0x3D6FC0), Hex(0x0C0A1C), Smooth(horizon - 0.03f, horizon, v));
            } else {
                float s = Clamp01((v - horizon) / (1.0f - horizon));
                c = s < 0.35f ? Mix(Hex(0x2A1206), Hex(0xC0642A), s / 0.35f)
                              : Mix(Hex(0xC0642A), Hex(0xFFE6BC), Clamp01((s - 0.35f) / 0.65f));
            }
            float hx = lx, hy = ly, hz = lz + 1.0f;
            float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
            float nh = std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl);
            float specular = std::pow(nh, 60.0f) * 1.1f;
            float diffuse = 0.75f + 0.25f * std::max(0.0f, nx * lx + ny * ly + nz * lz);
            out.At(x, y) = c * diffuse + Grey(specular);
        }
    }
    return out;
}

Image Unlit(const Image& img, float level) {
    Image out = img;
    for (Rgb& c : out.px) {
        float l = Luma(c);
        Rgb grey = Rgb{l * 0.86f, l * 0.92f, l * 1.08f};
        c = Mix(grey, c, 0.12f) * level;
    }
    return out;
}

// 1024 x 512, shown stretched over a 1024 x 528 band: lettering is drawn
// 3 % narrower so it reads undistorted there.
Image LoadingCard(bool lit) {
    const int W = 1024, H = 512;
    const float squash = 512.0f / 528.0f;
    Image img(W, H);
    const float horizonY = 352.0f;
    // Sky: deep violet over blue, a magenta haze at the horizon.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            float fy = (float(y) + 0.5f) / horizonY;
            Rgb c = Mix(Hex(0x040211), Hex(0x1C0B3E), Clamp01(fy));
            float haze = std::exp(-std::fabs(float(y) - horizonY) / 38.0f);
            c = c + Hex(0xB02A8C) * (haze * 0.55f);
            float n = Fbm(float(x) / 180.0f, float(y) / 120.0f, 71, 6);
            float neb = Smooth(0.45f, 0.85f, n) * Clamp01(1.2f - fy);
            c = c + Mix(Hex(0x2A3CA8), Hex(0x8A2AB0), Fbm(float(x) / 300.0f, float(y) / 300.0f, 5, 3)) * (neb * 0.5f);
            img.At(x, y) = c;
        }
    }
    AddStars(img, 1234, 260, 0.9f);
    // The floor: a perspective grid running to the horizon, 4 x 4 samples a
    // pixel; where lines crowd closer than a few pixels they fade into their
    // average glow.
    auto floorAt = [&](float fx, float fy) {
        float depth = std::max((fy - horizonY) / (float(H) - horizonY), 0.002f);
        float z = 1.0f / depth;
        float wx = (fx - W * 0.5f) / (W * 0.5f) * z * 3.2f;
        float wz = z * 3.0f;
        float dx = std::fabs(Fract(wx) - 0.5f), dz = std::fabs(Fract(wz) - 0.5f);
        float perPxX = z * 3.2f / (W * 0.5f);
        float perPxZ = 3.0f * z * z / (float(H) - horizonY);
        float lx = Smooth(0.47f, 0.5f, dx) * Smooth(0.5f, 0.2f, perPxX);
        float lz = Smooth(0.47f, 0.5f, dz) * Smooth(0.5f, 0.2f, perPxZ);
        float line = std::max(lx, lz) + 0.1f * (1.0f - Smooth(0.5f, 0.2f, perPxZ));
        float fade = Clamp01(depth * 3.0f);
        Rgb floor = Mix(Hex(0x12061E), Hex(0x050210), depth);
        Rgb lineCol = Mix(Hex(0xFF3CC8), Hex(0x28E8FF), Clamp01(depth * 1.4f));
        return floor + lineCol * (line * (0.35f + 0.65f * fade)) +
               Hex(0xB02A8C) * (std::exp(-(fy - horizonY) / 22.0f) * 0.6f);
    };
    for (int y = int(horizonY); y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Rgb sum;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    sum = sum + floorAt(float(x) + (float(sx) + 0.5f) * 0.25f, float(y) + (float(sy) + 0.5f) * 0.25f);
            img.At(x, y) = sum * (1.0f / 16.0f);
        }
    // A sun sinking behind the horizon, cut by bands.
    for (int y = 150; y < int(horizonY); ++y) {
        for (int x = 330; x < 700; ++x) {
            float dx = float(x) + 0.5f - 512.0f, dy = (float(y) + 0.5f - 300.0f) / squash;
            float r = std::sqrt(dx * dx + dy * dy);
            float cover = Clamp01(120.5f - r);
            float band = Fract((float(y) - 240.0f) / 14.0f);
            float gapW = Clamp01((float(y) - 262.0f) / 90.0f) * 0.55f;
            if (float(y) > 262.0f && band < gapW) cover = 0.0f;
            float s = Clamp01((float(y) - 180.0f) / 172.0f);
            Rgb sun = Mix(Hex(0xFFE45A), Hex(0xFF2A8A), s);
            img.At(x, y) = Mix(img.At(x, y), sun, cover * 0.9f);
        }
    }
    AddGlow(img, 512.0f, 300.0f, 150.0f, Hex(0xFF4AA0), 0.35f);

    // Lettering.
    TextStyle title;
    title.size = 150.0f;
    title.xScale = 0.92f * squash;
    title.tracking = 4.0f;
    Mask word(W, H);
    float baseline = 290.0f;
    float wZel = TextWidth(title, "ZELVANE");
    TextStyle num = title;
    num.size = 150.0f;
    num.font = "DejaVuSans-Bold.ttf";
    float wNum = TextWidth(num, "06");
    float gap = 34.0f;
    float x0 = (float(W) - (wZel + gap + wNum)) * 0.5f;
    DrawText(word, title, "ZELVANE", x0, baseline);
    Mask digits(W, H);
    DrawText(digits, num, "06", x0 + wZel + gap, baseline);
    float capTop = baseline - CapHeight(title);

    // Dark outline and coloured glow behind the letters.
    Mask all = Max(word, digits);
    Mask outline = Dilate(all, 6);
    Mask glow = Blur(all, 14);
    img.Add(glow, Hex(0x5A1EFF), 0.9f);
    img.Add(Blur(all, 40), Hex(0xFF2AA8), 0.6f);
    img.Over(outline, Hex(0x07040E));
    img.Over(word, ChromeLetters(word, capTop, baseline, 4, 0.56f));
    // The number: hot magenta to orange, its own bevel.
    Image hot = ChromeLetters(digits, capTop, baseline, 4, 0.5f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (digits.At(x, y) <= 0) continue;
            float s = Clamp01((float(y) - capTop) / (baseline - capTop));
            Rgb tint = Mix(Hex(0xFFD23C), Hex(0xFF1E8C), s);
            hot.At(x, y) = tint * (0.35f + 0.9f * Luma(hot.At(x, y)));
        }
    img.Over(digits, hot);

    // The group, small and spaced, above; a line under the title.
    TextStyle group;
    group.font = "DejaVuSans-Bold.ttf";
    group.size = 30.0f;
    group.xScale = squash;
    group.tracking = 16.0f;
    Mask g(W, H);
    DrawTextCentred(g, group, "QUORVEL", float(W) * 0.5f, capTop - 34.0f);
    img.Add(Blur(g, 5), Hex(0x20C8FF), 1.2f);
    img.Over(g, Hex(0xE8FCFF));
    TextStyle small = group;
    small.font = "DejaVuSans.ttf";
    small.size = 15.0f;
    small.tracking = 7.0f;
    Mask p(W, H);
    DrawTextCentred(p, small, "PRESENTS", float(W) * 0.5f, capTop - 12.0f);
    img.Over(p, Hex(0xA8B4E8));
    Mask rule(W, H);
    FillRoundRect(rule, 262.0f, baseline + 22.0f, 762.0f, baseline + 24.0f, 1.0f);
    img.Add(Blur(rule, 3), Hex(0x28E8FF), 1.5f);
    img.Over(rule, Hex(0xDFFBFF));

    if (lit) {
        AddGlow(img, x0 + wZel * 0.18f, capTop + 6.0f, 9.0f, Hex(0xFFFFFF), 1.4f);
        AddGlow(img, x0 + wZel + gap + wNum * 0.75f, capTop + 14.0f, 7.0f, Hex(0xFFF0D0), 1.2f);
        return img;
    }
    return Unlit(img, 0.42f);
}

namespace {

// Windows-1254 (Turkish) to Unicode for 128..255; 0 marks unused codes.
unsigned Cp1254(int k) {
    static const unsigned high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178};
    if (k < 128) return unsigned(k);
    if (k < 160) return high[k - 128];
    switch (k) {
        case 0xD0: return 0x011E;
        case 0xDD: return 0x0130;
        case 0xDE: return 0x015E;
        case 0xF0: return 0x011F;
        case 0xFD: return 0x0131;
        case 0xFE: return 0x015F;
        default: return unsigned(k);
    }
}

}  // namespace

// 16 x 16 cells of 16 x 16 pixels; the glyph's pen starts at the cell's left
// edge and its baseline lies 3 pixels above the cell's bottom, so the 9-pixel
// advance of the overlay's text keeps neighbours apart.
Image FontSheet() {
    const char* font = "DejaVuSansMono-Bold.ttf";
    const int pixelSize = 14;
    Mask m(256, 256);
    for (int k = 33; k < 256; ++k) {
        if (k == 127 || k == 160) continue;
        unsigned cp = Cp1254(k);
        if (!cp) continue;
        int cx = (k % 16) * 16, cy = (k / 16) * 16;
        DrawFontGlyph(m, font, pixelSize, cp, cx, cy + 13, cx, cy, cx + 16, cy + 16);
    }
    Image img(256, 256);
    for (size_t i = 0; i < img.px.size(); ++i) img.px[i] = Grey(m.v[i]);
    return img;
}

// The cursor is drawn as a 30 x 40 quad; the 32 x 32 picture is drawn in
// those display units (8x supersampled) so the arrow keeps its shape.
Image CursorPicture(bool maskPicture) {
    const int S = 8, N = 32 * S;
    const float sx = 32.0f / 30.0f * S, sy = 32.0f / 40.0f * S;
    // The arrow in display pixels, tip at the top-left corner.
    const float arrow[] = {1.5f, 1.5f, 1.5f, 31.0f, 8.5f, 24.5f, 14.0f, 37.5f, 18.5f, 35.5f, 13.0f, 22.5f, 22.5f, 22.5f};
    std::vector<float> poly;
    for (size_t i = 0; i < sizeof arrow / sizeof arrow[0]; i += 2) {
        poly.push_back(arrow[i] * sx);
        poly.push_back(arrow[i + 1] * sy);
    }
    Mask fill(N, N);
    FillPolygon(fill, poly);
    Mask outer = Blur(fill, 5);
    for (float& v : outer.v) v = Smooth(0.02f, 0.12f, v);
    outer = Max(outer, fill);
    // Inner fill shrunk a little so a dark rim stays around it.
    Mask inner = Blur(fill, 4);
    for (float& v : inner.v) v = Smooth(0.82f, 0.98f, v);

    Image hi(N, N);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            float dx = float(x) / sx, dy = float(y) / sy;  // display pixels
            float along = Clamp01((dx * 0.35f + dy) / 38.0f);
            Rgb c = along < 0.5f ? Mix(Hex(0xF4FFFF), Hex(0x30D8FF), along * 2.0f)
                                 : Mix(Hex(0x30D8FF), Hex(0xE03CFF), (along - 0.5f) * 2.0f);
            hi.At(x, y) = maskPicture ? Grey(1.0f - outer.At(x, y)) : c * inner.At(x, y);
        }
    }
    Image out = Downsample(hi, S);
    if (!maskPicture) CrushBlacks(out, 2.0f);
    return out;
}

// Brushed metal with a rounded bevel: the bar (900 x 10) and the knob
// (80 x 20) are both drawn with it, tinted grey by the overlay.
Image SliderMetal() {
    const int W = 256, H = 64;
    Image img(W, H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            float fy = (float(y) + 0.5f) / float(H);
            float streak = Fbm(float(x) / 48.0f, float(y) * 0.9f, 301, 4, 0);
            float grain = Hash01(uint32_t(x), uint32_t(y), 17) - 0.5f;
            // A cylinder lit from above: bright upper third, darker base.
            float cyl = 0.62f + 0.38f * std::cos((fy - 0.3f) * 3.3f);
            float v = cyl * (0.78f + 0.3f * (streak - 0.5f)) + grain * 0.05f;
            float top = Smooth(4.0f, 0.0f, float(y)), bottom = Smooth(float(H) - 5.0f, float(H), float(y));
            float ends = std::min(Smooth(0.0f, 14.0f, float(x)), Smooth(float(W), float(W) - 14.0f, float(x)));
            v = v * (0.6f + 0.4f * ends);
            v = v + top * 0.35f - bottom * 0.45f;
            // A band of sheen along the upper edge.
            v += 0.18f * std::exp(-std::pow((fy - 0.22f) / 0.06f, 2.0f));
            img.At(x, y) = Rgb{v * 0.96f, v * 0.99f, v * 1.05f};
        }
    }
    return img;
}

}  // namespace pictures
