// Portraits of the three members for the monitor screens, and the cyborg
// head of the dance scene with its mask.
#include <algorithm>
#include <cmath>

#include "pictures/pictures.h"
#include "pictures/text.h"

namespace pictures {

namespace {

// Head-and-shoulders silhouette, centred, in a 256 square.
Mask Bust(int width, float cx, float headRx, float headRy, float headCy, float shoulderRx) {
    Mask m(width, 256);
    FillEllipse(m, cx, 246.0f, shoulderRx, 64.0f);
    FillRoundRect(m, cx - headRx * 0.42f, headCy + headRy * 0.5f, cx + headRx * 0.42f, 215.0f, 8.0f);
    FillEllipse(m, cx, headCy, headRx, headRy);
    return m;
}

Mask Shift(const Mask& m, int dx, int dy) {
    Mask out(m.width, m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            int sx = x - dx, sy = y - dy;
            if (sx >= 0 && sy >= 0 && sx < m.width && sy < m.height) out.At(x, y) = m.At(sx, sy);
        }
    return out;
}

}  // namespace

// 0 Pemrus (graphics): magenta and violet, spiky hair, a visor.
// 1 Sulmerak (music): orange and gold, headphones, sound rings.
// 2 Tarvond (code): cyan and green, square glasses, a grid of code.
Image Portrait(int who) {
    // The screens are 1.35 times wider than tall and the view stretches them
    // 1.35 times more: the portrait is drawn on a canvas 1.83 times wider
    // than the picture and squeezed into it, so it looks right on screen.
    const int N = 256, W = 468;
    const float cx = float(W) * 0.5f;
    struct Look {
        uint32_t bgA, bgB, accent, skin, shade, cloth;
        const char* name;
        const char* role;
    };
    const Look looks[3] = {
        {0x3A0A4E, 0x0C0218, 0xFF3CC8, 0xE8A8C8, 0x6A2A6A, 0x2A0E3A, "PEMRUS", "GRAPHICS"},
        {0x5A2A04, 0x140602, 0xFFB428, 0xF0C090, 0x8A4A20, 0x3A1A08, "SULMERAK", "MUSIC"},
        {0x04384A, 0x010C14, 0x3CFFB4, 0xA8E0E0, 0x286A70, 0x06242E, "TARVOND", "CODE"},
    };
    const Look& lk = looks[who];
    Image img(W, N);
    // Background.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < W; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float dx = px - cx, dy = py - 100.0f;
            float r = std::sqrt(dx * dx + dy * dy);
            Rgb c = Mix(Hex(lk.bgA), Hex(lk.bgB), Clamp01(r / 190.0f));
            float pattern = 0.0f;
            if (who == 0) {
                float a = std::atan2(dy, dx);
                pattern = Smooth(0.55f, 0.7f, 0.5f + 0.5f * std::cos(a * 12.0f)) * 0.35f;
            } else if (who == 1) {
                pattern = Smooth(0.6f, 0.9f, 0.5f + 0.5f * std::cos(r * 0.25f)) * 0.3f * Clamp01(1.4f - r / 160.0f);
            } else {
                float gx = std::fabs(Fract(px / 16.0f) - 0.5f), gy = std::fabs(Fract(py / 16.0f) - 0.5f);
                pattern = Smooth(0.44f, 0.5f, std::max(gx, gy)) * 0.3f;
                // Columns of code-like dashes.
                int col = int(px / 8.0f), row = int(py / 6.0f);
                float on = Hash01(uint32_t(col), uint32_t(row), 31) < 0.35f ? 1.0f : 0.0f;
                float dash = (Fract(px / 8.0f) < 0.6f && Fract(py / 6.0f) < 0.4f) ? on : 0.0f;
                pattern += dash * 0.35f * Clamp01((float(col % 7)) / 6.0f);
            }
            img.At(x, y) = c + Hex(lk.accent) * pattern;
        }
    // The bust.
    float headRx = who == 1 ? 50.0f : 46.0f, headRy = who == 2 ? 58.0f : 62.0f;
    float headCy = 104.0f;
    Mask bust = Bust(W, cx, headRx, headRy, headCy, who == 1 ? 112.0f : 104.0f);
    Mask hair(W, N);
    if (who == 0) {
        std::vector<float> spikes;
        const int n = 9;
        for (int i = 0; i <= n; ++i) {
            float a = 3.14159265f * (1.05f + 0.9f * float(i) / float(n));
            float rIn = 1.0f, rOut = 1.55f + 0.25f * Hash01(uint32_t(i), 5);
            spikes.push_back(cx + std::cos(a) * headRx * rIn);
            spikes.push_back(headCy - 8.0f + std::sin(a) * headRy * rIn * 0.9f);
            if (i < n) {
                float am = 3.14159265f * (1.05f + 0.9f * (float(i) + 0.5f) / float(n));
                spikes.push_back(cx + std::cos(am) * headRx * rOut);
                spikes.push_back(headCy - 8.0f + std::sin(am) * headRy * rOut * 0.9f);
            }
        }
        spikes.push_back(cx + headRx);
        spikes.push_back(headCy);
        spikes.push_back(cx - headRx);
        spikes.push_back(headCy);
        FillPolygon(hair, spikes);
    } else if (who == 1) {
        FillEllipse(hair, cx, headCy - 22.0f, headRx * 1.08f, headRy * 0.78f);
    } else {
        FillRoundRect(hair, cx - headRx * 1.02f, headCy - headRy - 10.0f, cx + headRx * 1.02f, headCy - 12.0f, 10.0f);
    }
    // Keep the face free of hair below the hairline.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < W; ++x)
            if (float(y) > headCy - 20.0f && std::fabs(float(x) - cx) < headRx * 0.85f) hair.At(x, y) = 0.0f;

    // Shading: skin and clothes in three tones, a rim of accent light on the
    // left, a halftone in the shadows.
    Mask head(W, N);
    FillEllipse(head, cx, headCy, headRx, headRy);
    FillRoundRect(head, cx - headRx * 0.42f, headCy + headRy * 0.5f, cx + headRx * 0.42f, 200.0f, 8.0f);
    Mask rim = Shift(bust, 5, 0);
    Mask rimHair = Shift(hair, 5, 0);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < W; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float b = bust.At(x, y), h = head.At(x, y);
            if (b <= 0.0f && hair.At(x, y) <= 0.0f) continue;
            // Shadow on the right side of the face and under the chin.
            float side = (px - cx) / headRx;
            float shadow = Smooth(0.1f, 0.45f, side) + Smooth(headCy + headRy * 0.75f, headCy + headRy * 0.95f, py) * 0.8f;
            shadow = Clamp01(shadow);
            float dots = std::sqrt(std::pow(Fract(px / 5.0f) - 0.5f, 2.0f) + std::pow(Fract(py / 5.0f) - 0.5f, 2.0f));
            float tone = shadow > 0.5f ? 0.62f + 0.2f * Smooth(0.3f, 0.2f, dots) : 1.0f;
            Rgb skin = Mix(Hex(lk.skin), Hex(lk.shade), shadow * 0.8f) * tone;
            Rgb cloth = Mix(Hex(lk.cloth) * 1.6f, Hex(lk.cloth) * 0.6f, Clamp01((py - 195.0f) / 25.0f));
            Rgb c = Mix(cloth, skin, Clamp01(h));
            // Collar accent.
            if (py > 196.0f && py < 202.0f && b > 0.5f && h < 0.5f) c = Hex(lk.accent) * 0.8f;
            img.At(x, y) = Mix(img.At(x, y), c, b);
            float edge = Clamp01(b - rim.At(x, y));
            img.At(x, y) = img.At(x, y) + Hex(lk.accent) * (edge * 0.9f);
            float hr = hair.At(x, y);
            if (hr > 0.0f) {
                Rgb hc = Mix(Hex(0x0A0610), Hex(lk.shade) * 0.6f, Smooth(headCy - headRy * 1.4f, headCy, py));
                hc = hc + Hex(lk.accent) * (Clamp01(hr - rimHair.At(x, y)) * 0.9f);
                img.At(x, y) = Mix(img.At(x, y), hc, hr);
            }
        }
    // Accessories.
    if (who == 0) {
        Mask visor(W, N);
        FillRoundRect(visor, cx - headRx * 0.95f, headCy - 8.0f, cx + headRx * 0.95f, headCy + 10.0f, 8.0f);
        Image v(W, N);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < W; ++x)
                v.At(x, y) = Mix(Hex(0xFF8AE8), Hex(0x3A0A5A), Clamp01((float(y) - headCy + 8.0f) / 18.0f));
        img.Add(Blur(visor, 5), Hex(lk.accent), 0.6f);
        img.Over(visor, v);
    } else if (who == 1) {
        Mask phones(W, N);
        // Band over the head and two ear cups.
        for (int i = 0; i <= 40; ++i) {
            float a = 3.14159265f * (1.0f + float(i) / 40.0f);
            FillEllipse(phones, cx + std::cos(a) * (headRx + 9.0f), headCy - 4.0f + std::sin(a) * (headRy + 8.0f), 4.5f, 4.5f);
        }
        FillRoundRect(phones, cx - headRx - 16.0f, headCy - 12.0f, cx - headRx + 6.0f, headCy + 26.0f, 8.0f);
        FillRoundRect(phones, cx + headRx - 6.0f, headCy - 12.0f, cx + headRx + 16.0f, headCy + 26.0f, 8.0f);
        img.Add(Blur(phones, 4), Hex(lk.accent), 0.7f);
        img.Over(phones, ChromeLetters(phones, headCy - headRy - 10.0f, headCy + 26.0f, 2, 0.6f));
        Mask shades(W, N);
        FillEllipse(shades, cx - 19.0f, headCy + 2.0f, 14.0f, 10.0f);
        FillEllipse(shades, cx + 19.0f, headCy + 2.0f, 14.0f, 10.0f);
        FillRoundRect(shades, cx - 8.0f, headCy - 1.0f, cx + 8.0f, headCy + 2.0f, 1.0f);
        img.Over(shades, Hex(0x1A0A04));
        Mask glint(W, N);
        FillEllipse(glint, cx - 23.0f, headCy - 2.0f, 3.0f, 2.0f);
        FillEllipse(glint, cx + 15.0f, headCy - 2.0f, 3.0f, 2.0f);
        img.Over(glint, Hex(0xFFF0C0));
    } else {
        Mask frames(W, N), lenses(W, N);
        FillRoundRect(frames, cx - 40.0f, headCy - 10.0f, cx - 4.0f, headCy + 12.0f, 4.0f);
        FillRoundRect(frames, cx + 4.0f, headCy - 10.0f, cx + 40.0f, headCy + 12.0f, 4.0f);
        FillRoundRect(frames, cx - 6.0f, headCy - 4.0f, cx + 6.0f, headCy, 1.0f);
        FillRoundRect(lenses, cx - 37.0f, headCy - 7.0f, cx - 7.0f, headCy + 9.0f, 2.0f);
        FillRoundRect(lenses, cx + 7.0f, headCy - 7.0f, cx + 37.0f, headCy + 9.0f, 2.0f);
        img.Add(Blur(frames, 4), Hex(lk.accent), 0.6f);
        img.Over(frames, Hex(0x0A1A1C));
        Image lens(W, N);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < W; ++x)
                lens.At(x, y) = Mix(Hex(0xC8FFF0), Hex(0x1A8A7A), Clamp01((float(y) - headCy + 7.0f) / 16.0f));
        img.Over(lenses, lens);
    }
    // Name band.
    Mask band(W, N);
    FillRoundRect(band, 0.0f, 214.0f, float(W), 256.0f, 0.0f);
    img.Over(band, Hex(0x06040C));
    Mask line(W, N);
    FillRoundRect(line, 0.0f, 213.0f, float(W), 215.0f, 0.0f);
    img.Add(Blur(line, 2), Hex(lk.accent), 1.0f);
    img.Over(line, Mix(Hex(lk.accent), Grey(1.0f), 0.5f));
    TextStyle nm;
    nm.size = 32.0f;
    nm.tracking = 3.0f;
    TextStyle role;
    role.font = "DejaVuSans.ttf";
    role.size = 14.0f;
    role.tracking = 3.0f;
    float total = TextWidth(nm, lk.name) + 14.0f + TextWidth(role, lk.role);
    Mask text(W, N), roleText(W, N);
    float end = DrawText(text, nm, lk.name, cx - total * 0.5f, 247.0f);
    DrawText(roleText, role, lk.role, end + 14.0f, 247.0f);
    img.Add(Blur(text, 3), Hex(lk.accent), 0.6f);
    img.Over(text, Grey(1.0f));
    img.Over(roleText, Hex(lk.accent));
    // Scan lines: a monitor's picture.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < W; ++x)
            if (y % 3 == 2) img.At(x, y) = img.At(x, y) * 0.86f;
    Image out(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            Rgb sum;
            for (int k = 0; k < 4; ++k) sum = sum + img.Sample((float(x) + (float(k) + 0.5f) * 0.25f) * float(W) / float(N), float(y) + 0.5f);
            out.At(x, y) = sum * 0.25f;
        }
    return out;
}

// A cyborg's head seen from the front: chrome helmet, a red visor, a jaw
// plate and cables down to the shoulders. It is shown about 377 x 483 pixels,
// so the drawing is laid out in those display units. The picture is black
// outside its mask's shape; colours are stored as square roots because the
// show adds the picture weighted by its own colour.
Image CyborgHead(bool maskPicture) {
    const int N = 256;
    const float kx = 256.0f / 377.0f, ky = 256.0f / 483.0f;  // display to texels
    auto X = [&](float v) { return v * kx; };
    auto Y = [&](float v) { return v * ky; };
    Mask helmet(N, N), jaw(N, N), neck(N, N), shoulders(N, N);
    FillEllipse(helmet, X(188), Y(190), X(112), Y(135));
    FillRoundRect(jaw, X(118), Y(230), X(258), Y(365), 26.0f * kx);
    FillRoundRect(neck, X(148), Y(330), X(228), Y(430), 6.0f);
    FillEllipse(shoulders, X(188), Y(520), X(185), Y(110));
    Mask shape = Max(Max(helmet, jaw), Max(neck, shoulders));
    shape = Dilate(shape, 2);
    if (maskPicture) return MaskPicture(shape);
    Image img(N, N);
    // Shoulders and neck: gunmetal with cables.
    Image shoulderMetal = ChromeLetters(shoulders, Y(420), Y(483), 10, 0.4f);
    for (Rgb& c : shoulderMetal.px) c = Rgb{c.r * 0.55f, c.g * 0.62f, c.b * 0.8f};
    img.Over(shoulders, shoulderMetal);
    Image neckImg(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float cable = 0.5f + 0.5f * std::cos((float(x) + 0.5f) / kx * 0.45f);
            neckImg.At(x, y) = Mix(Hex(0x141822), Hex(0x5A6478), cable * cable);
        }
    img.Over(neck, neckImg);
    // Jaw plate with a grille.
    Image jawImg = ChromeLetters(jaw, Y(230), Y(365), 8, 0.35f);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dy = float(y) / ky, dx = float(x) / kx;
            Rgb& c = jawImg.At(x, y);
            c = Rgb{c.r * 0.7f, c.g * 0.75f, c.b * 0.85f};
            if (dy > 300 && dy < 345 && dx > 150 && dx < 226 && Fract(dy / 9.0f) < 0.45f) c = c * 0.25f;
        }
    img.Over(jaw, jawImg);
    // The helmet: polished, blue-tinted chrome, a ridge down the middle.
    Image helmetImg = ChromeLetters(helmet, Y(55), Y(325), 14, 0.62f);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dx = std::fabs(float(x) / kx - 188.0f);
            Rgb& c = helmetImg.At(x, y);
            c = Rgb{c.r * 0.85f, c.g * 0.92f, c.b * 1.05f};
            if (dx < 6.0f && float(y) / ky < 175.0f) c = c * (0.55f + 0.08f * dx);
        }
    img.Over(helmet, helmetImg);
    // Visor: a dark red band with a bright scan line.
    Mask visor(N, N);
    FillRoundRect(visor, X(96), Y(182), X(280), Y(232), 18.0f * kx);
    Image visorImg(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dy = float(y) / ky - 207.0f, dx = float(x) / kx - 188.0f;
            float scan = std::exp(-std::fabs(dy) / 3.0f) * std::exp(-std::fabs(dx - 30.0f) / 80.0f);
            visorImg.At(x, y) = Hex(0x2A0206) + Hex(0xFF2A1E) * (scan * 1.4f) + Grey(scan * scan * 0.7f);
        }
    img.Add(Blur(visor, 5), Hex(0xFF1E14), 0.7f);
    img.Over(visor, visorImg);
    // Mouth: a human chin in the middle of the plate.
    Mask mouth(N, N);
    FillEllipse(mouth, X(188), Y(272), X(38), Y(18));
    img.Over(mouth, Hex(0xB07A68));
    Mask lips(N, N);
    FillRoundRect(lips, X(166), Y(270), X(210), Y(274), 1.0f);
    img.Over(lips, Hex(0x3A1A16));
    FinishMasked(img, shape, 1.0f);
    return img;
}

}  // namespace pictures
