// Lettering pictures: the group's logo, the title and its mask, the credits
// strip and the end picture; and the finish shared by the masked pictures.
#include <algorithm>
#include <cmath>

#include "pictures/pictures.h"
#include "pictures/text.h"

namespace pictures {

Image MaskPicture(const Mask& shape) {
    Image m(shape.width, shape.height);
    for (size_t i = 0; i < m.px.size(); ++i) m.px[i] = Grey(1.0f - shape.v[i]);
    return m;
}

void FinishMasked(Image& img, const Mask& shape, float coverGain) {
    // Nothing where the mask lets the scene through.
    for (size_t i = 0; i < img.px.size(); ++i) img.px[i] = img.px[i] * Clamp01(shape.v[i] * coverGain);
    // The blend (source colour, one) shows the colour squared: store the
    // square root so the intended colour reaches the screen.
    for (Rgb& c : img.px) c = Rgb{std::sqrt(Clamp01(c.r)), std::sqrt(Clamp01(c.g)), std::sqrt(Clamp01(c.b))};
    // Where the mask comes out pure white the picture must add nothing.
    for (size_t i = 0; i < img.px.size(); ++i)
        if (shape.v[i] < 0.5f / 255.0f) img.px[i] = Rgb{};
    CrushBlacks(img, 3.0f);
}

// "QUORVEL" glowing on black. The square is shown in the letterboxed view,
// which stretches it 1.35 times sideways, so the letters are drawn narrower.
Image LogoLettering() {
    const int N = 256;
    const float squeeze = 1.0f / 1.352f;
    TextStyle st;
    st.size = 52.0f;
    st.xScale = squeeze;
    st.tracking = 2.0f;
    Mask word(N, N);
    float baseline = 160.0f + CapHeight(st) * 0.5f;
    DrawTextCentred(word, st, "QUORVEL", 128.0f, baseline);
    float top = baseline - CapHeight(st);
    // Two rules above and below, brightest in the middle.
    Mask rules(N, N);
    FillRoundRect(rules, 22.0f, top - 16.0f, 234.0f, top - 13.0f, 1.5f);
    FillRoundRect(rules, 22.0f, baseline + 13.0f, 234.0f, baseline + 16.0f, 1.5f);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float f = 1.0f - std::fabs(float(x) + 0.5f - 128.0f) / 106.0f;
            rules.At(x, y) *= Clamp01(f * 1.6f);
        }
    // The group's mark above the word: a ring around a four-pointed star,
    // drawn narrower so it shows round.
    Mask mark(N, N);
    const float my = top - 62.0f, mr = 36.0f;
    FillEllipse(mark, 128.0f, my, mr * squeeze, mr);
    Mask hole(N, N);
    FillEllipse(hole, 128.0f, my, (mr - 6.0f) * squeeze, mr - 6.0f);
    for (size_t i = 0; i < mark.v.size(); ++i) mark.v[i] = Clamp01(mark.v[i] - hole.v[i]);
    const float sr = 27.0f, sw = 5.0f;
    FillPolygon(mark, {128.0f, my - sr, 128.0f + sw * squeeze, my - sw, 128.0f + sr * squeeze, my,
                       128.0f + sw * squeeze, my + sw, 128.0f, my + sr, 128.0f - sw * squeeze, my + sw,
                       128.0f - sr * squeeze, my, 128.0f - sw * squeeze, my - sw});
    Image img(N, N);
    img.Add(Blur(mark, 8), Hex(0xFF2AB4), 1.0f);
    img.Add(Blur(mark, 2), Hex(0x2CC8FF), 0.8f);
    img.Add(mark, Hex(0xF4E8FF), 0.85f);
    img.Add(Blur(word, 10), Hex(0x9A2CFF), 1.1f);
    img.Add(Blur(word, 3), Hex(0x2CC8FF), 1.3f);
    img.Add(Blur(rules, 4), Hex(0xFF3CC0), 1.4f);
    img.Add(rules, Hex(0xFFD8F4), 0.9f);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float s = Clamp01((float(y) + 0.5f - top) / (baseline - top));
            Rgb core = Mix(Hex(0xFFFFFF), Hex(0x9CF0FF), s);
            img.At(x, y) = Mix(img.At(x, y), core, word.At(x, y) * 0.9f);
        }
    // A horizontal flare through the middle of the word.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dy = std::fabs(float(y) + 0.5f - (top + baseline) * 0.5f);
            float dx = std::fabs(float(x) + 0.5f - 128.0f);
            float fl = std::exp(-dy / 1.8f) * Clamp01(1.0f - dx / 126.0f);
            img.At(x, y) = img.At(x, y) + Hex(0x80D8FF) * (fl * 0.45f);
        }
    // Black at the border, exactly.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float e = std::min(std::min(float(x), float(N - 1 - x)), std::min(float(y), float(N - 1 - y)));
            img.At(x, y) = img.At(x, y) * Smooth(0.0f, 10.0f, e);
        }
    CrushBlacks(img, 2.0f);
    return img;
}

// "ZELVANE 06" in chrome with a magenta rim, and its mask (black in the
// shape). The show slides the 440-unit rectangle from right to left through
// a small fixed window (772 units across at its depth), whose sides cut
// whatever crosses them. So the picture holds one compact block of
// "ZELVANE" over a big "06", 300 units wide in the middle: it slides in,
// stands whole in the window from 56.6 to 61.4 s and slides out (two copies
// side by side read as the title shown twice, one of them always cut by
// the window's side). Seen on screen a texel is about 0.83 times as wide as
// it is tall, so the letters are laid out 1.21 times wider.
Image TitleLettering(bool maskPicture) {
    const int N = 256;
    const float widen = 1.21f;
    const float unitsToTexels = 256.0f / 440.0f;
    const float copyCentres[1] = {220.0f * unitsToTexels};
    const float copyWidth = 300.0f * unitsToTexels;
    // Fit a line of text to the copy's width.
    auto fitted = [&](float size, const char* text, float tracking) {
        TextStyle st;
        st.size = size;
        st.tracking = tracking;
        st.xScale = 1.0f;
        st.xScale = std::min(widen, copyWidth / TextWidth(st, text));
        return st;
    };
    const TextStyle top = fitted(40.0f, "ZELVANE", 1.0f);
    const TextStyle big = fitted(128.0f, "06", 3.0f);
    const float line1 = 92.0f, line2 = 232.0f;  // clear of the top rows, which fall behind the letterbox
    Mask letters(N, N), digits(N, N), bar(N, N);
    for (float cx : copyCentres) {
        DrawTextCentred(letters, top, "ZELVANE", cx, line1);
        DrawTextCentred(digits, big, "06", cx, line2);
        FillRoundRect(bar, cx - copyWidth * 0.5f, line1 + 8.0f, cx + copyWidth * 0.5f, line1 + 13.0f, 2.0f);
    }
    Mask all = Max(Max(letters, digits), bar);
    // The title stands on a card: a dark plate in a glowing frame. As the
    // card leaves through the window's side, the frame's top and bottom lines
    // end together on one upright line, which reads as the card sliding
    // behind an edge, where bare letters cut there read as slices of words.
    const float cardLeft = copyCentres[0] - copyWidth * 0.5f - 12.0f, cardRight = copyCentres[0] + copyWidth * 0.5f + 12.0f;
    const float cardTop = line1 - CapHeight(top) - 14.0f, cardBottom = line2 + 12.0f;
    Mask plate(N, N), inner(N, N);
    FillRoundRect(plate, cardLeft, cardTop, cardRight, cardBottom, 8.0f);
    FillRoundRect(inner, cardLeft + 3.0f, cardTop + 3.0f, cardRight - 3.0f, cardBottom - 3.0f, 5.5f);
    Mask frame(N, N);
    for (size_t i = 0; i < frame.v.size(); ++i) frame.v[i] = Clamp01(plate.v[i] - inner.v[i]);
    Mask shape = Dilate(all, 6);
    const float plateCover = 0.9f;  // the scene behind the card shows at a tenth of its light
    for (size_t i = 0; i < shape.v.size(); ++i)
        shape.v[i] = std::max({shape.v[i], plate.v[i] * plateCover, frame.v[i]});
    if (maskPicture) return MaskPicture(shape);
    Image img(N, N);
    // The plate: deep violet, lighter towards the top.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float s = Clamp01((float(y) + 0.5f - cardTop) / (cardBottom - cardTop));
            img.At(x, y) = Mix(Hex(0x2A1450), Hex(0x0A0618), s) * inner.At(x, y);
        }
    // The frame: cyan along the top, magenta along the bottom, with a glow
    // inside it.
    img.Add(Blur(frame, 3), Hex(0x7A2CFF), 0.5f);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float s = Clamp01((float(y) + 0.5f - cardTop) / (cardBottom - cardTop));
            img.At(x, y) = Mix(img.At(x, y), Mix(Hex(0x6CF4FF), Hex(0xFF4CC8), s), frame.At(x, y));
        }
    // The rim: magenta to orange glow inside the mask's edge.
    Mask rim = Blur(all, 4);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float s = (float(y) + 0.5f) / float(N);
            img.At(x, y) = Mix(img.At(x, y), Mix(Hex(0xFF2AB4), Hex(0xFF9A1E), s), Clamp01(rim.At(x, y) * 2.2f) * 0.9f);
        }
    img.Over(letters, ChromeLetters(letters, line1 - CapHeight(top), line1, 2, 0.55f));
    img.Over(digits, ChromeLetters(digits, line2 - CapHeight(big), line2, 5, 0.52f));
    Image barChrome = ChromeLetters(bar, line1 + 8.0f, line1 + 13.0f, 1, 0.5f);
    img.Over(bar, barChrome);
    FinishMasked(img, shape, 1.05f);
    return img;
}

// The credits strip. The show draws it very flat: at the scroll's viewport a
// texel covers about 4.5 times more width than height on screen, so the
// letters are drawn that much narrower here and come out upright there.
Image CreditStrip() {
    const int W = 1024, H = 256;
    const float narrow = 1.0f / 4.48f;
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float fy = (float(y) + 0.5f) / H;
            Rgb c = Mix(Hex(0x14103A), Hex(0x05040F), fy);
            float stripe = Fract((float(x) * 4.48f + float(y)) / 90.0f);
            c = c + Hex(0x2A1C60) * (Smooth(0.0f, 0.1f, stripe) * Smooth(0.3f, 0.2f, stripe) * 0.35f);
            // Edge lines: cyan on top, magenta at the bottom.
            c = c + Hex(0x28E8FF) * (std::exp(-std::fabs(float(y) - 10.0f) / 3.0f) * 0.9f);
            c = c + Hex(0xFF2AA8) * (std::exp(-std::fabs(float(y) - 240.0f) / 3.0f) * 0.9f);
            img.At(x, y) = c;
        }
    struct Block {
        const char* label;
        const char* name;
        uint32_t accent;
    };
    const Block blocks[] = {
        {"A PRODUCTION BY", "QUORVEL", 0x28E8FF},
        {"CODE", "TARVOND", 0x5CFF8C},
        {"MUSIC", "SULMERAK", 0xFFB428},
        {"GRAPHICS", "PEMRUS", 0xFF3CC8},
    };
    TextStyle label;
    label.font = "DejaVuSans-Bold.ttf";
    label.size = 52.0f;
    label.xScale = narrow;
    label.tracking = 2.0f;
    TextStyle name;
    name.size = 150.0f;
    name.xScale = narrow;
    name.tracking = 2.0f;
    const float labelBase = 72.0f, nameBase = 204.0f;
    for (int i = 0; i < 4; ++i) {
        float cx = 128.0f + 256.0f * float(i);
        Mask lm(W, H), nm(W, H);
        DrawTextCentred(lm, label, blocks[i].label, cx, labelBase);
        DrawTextCentred(nm, name, blocks[i].name, cx, nameBase);
        img.Add(Blur(nm, 6), Hex(blocks[i].accent), 0.55f);
        Image chrome = ChromeLetters(nm, nameBase - CapHeight(name), nameBase, 3, 0.55f);
        img.Over(Dilate(nm, 3), Hex(0x020108));
        img.Over(nm, chrome);
        img.Over(lm, Hex(blocks[i].accent));
        // A separator between blocks: a small diamond on a thin line.
        if (i > 0) {
            float sx = 256.0f * float(i);
            Mask sep(W, H);
            FillRoundRect(sep, sx - 0.6f, 40.0f, sx + 0.6f, 216.0f, 0.5f);
            std::vector<float> diamond = {sx, 110.0f, sx + 5.0f, 128.0f, sx, 146.0f, sx - 5.0f, 128.0f};
            FillPolygon(sep, diamond);
            img.Add(Blur(sep, 3), Hex(0xB050FF), 0.8f);
            img.Over(sep, Hex(0xE8D8FF));
        }
    }
    return img;
}

// The end picture, the skin of the logo that flies in at the end: a disco
// burst of rays behind "THE END" in chrome.
Image EndPicture() {
    const int N = 512;
    Image img(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dx = float(x) + 0.5f - 256.0f, dy = float(y) + 0.5f - 256.0f;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::atan2(dy, dx);
            float ray = 0.5f + 0.5f * std::cos(a * 16.0f);
            float hue = 0.83f + 0.12f * std::sin(a * 2.0f) + r / 1600.0f;
            Rgb base = Mix(Hex(0x12062A), Hue(hue) * 0.75f, Smooth(0.3f, 0.9f, ray) * Clamp01(0.35f + r / 300.0f));
            base = base + Hex(0xFFC8F0) * (std::exp(-r / 70.0f) * 0.5f);
            img.At(x, y) = base;
        }
    AddStars(img, 555, 160, 0.8f, 1.2f);
    TextStyle st;
    st.size = 120.0f;
    st.xScale = 0.9f;
    st.tracking = 4.0f;
    Mask w1(N, N), w2(N, N);
    DrawTextCentred(w1, st, "THE", 256.0f, 228.0f);
    DrawTextCentred(w2, st, "END", 256.0f, 348.0f);
    Mask words = Max(w1, w2);
    img.Add(Blur(words, 16), Hex(0xFF2AA8), 1.0f);
    img.Over(Dilate(words, 6), Hex(0x08040E));
    img.Over(w1, ChromeLetters(w1, 228.0f - CapHeight(st), 228.0f, 4, 0.55f));
    img.Over(w2, ChromeLetters(w2, 348.0f - CapHeight(st), 348.0f, 4, 0.55f));
    TextStyle small;
    small.size = 26.0f;
    small.tracking = 10.0f;
    Mask s(N, N);
    DrawTextCentred(s, small, "QUORVEL 2006", 256.0f, 420.0f);
    img.Add(Blur(s, 4), Hex(0x28E8FF), 1.0f);
    img.Over(s, Hex(0xF0FCFF));
    return img;
}

}  // namespace pictures
