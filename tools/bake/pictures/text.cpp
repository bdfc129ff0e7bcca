/*
 * Turns UTF-8 strings and single code points into coverage in a Mask, using FreeType. Each font
 * file is opened once and its face is shared by all callers, so size and transform are leftover
 * state that must be set again before a glyph is loaded. Measuring and drawing decode the string
 * and set up the face the same way, which keeps widths and pen positions in step.
 */
#include "pictures/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "common/report.h"

#ifndef ZELVANE_FONT_DIR
#define ZELVANE_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace pictures {
namespace {

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) {
            bake::ReportLine("FreeType cannot start");
            return FT_Library(nullptr);
        }
        return l;
    }();
    return lib;
}

// Failures are cached too: a null face is stored under the font's name, so a bad file is tried and
// reported once.
FT_Face Face(const char* font) {
    static std::map<std::string, FT_Face> faces;
    auto it = faces.find(font);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    std::string path = std::string(ZELVANE_FONT_DIR) + "/" + font;
    if (!Library() || FT_New_Face(Library(), path.c_str(), 0, &face)) {
        bake::ReportFile(path, "cannot read font");
        face = nullptr;
    }
    faces[font] = face;
    return face;
}

// The lead byte gives its low bits and the number of bytes that follow, each adding six bits. C4
// 9E gives 4, then 4 * 64 + 30 = 286, or U+011E. A sequence cut off by the end of the string
// yields the bits read so far.
std::vector<unsigned> Decode(const std::string& s) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp = c;
        int extra = 0;
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        out.push_back(cp);
    }
    return out;
}

// Sets the face's size and transform for unhinted, scaled drawing.
FT_Face Prepare(const TextStyle& st, float penX, float penY) {
    FT_Face face = Face(st.font);
    if (!face) return nullptr;
    // The em size in 1/64 pixels (at 72 dpi a point is a pixel).
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(st.size * 64.0f)), 72, 72);
    FT_Matrix m;
    // The matrix is 16.16 fixed point, so a scale of 0.5 becomes 32768. FreeType applies it to the
    // advance as well, so widths include the stretch.
    m.xx = FT_Fixed(std::lround(st.xScale * 65536.0f));
    m.xy = 0;
    m.yx = 0;
    m.yy = 0x10000;
    FT_Vector delta;
    // Only the pen's fraction goes here, in 1/64 pixels; DrawText adds the whole pixels.
    // FreeType's y points up and the mask's down, so a baseline of 20.25 gives -16, a quarter
    // pixel lower.
    delta.x = FT_Pos(std::lround((penX - std::floor(penX)) * 64.0f));
    delta.y = FT_Pos(std::lround((std::floor(penY) - penY) * 64.0f));
    FT_Set_Transform(face, &m, &delta);
    return face;
}

void Blit(Mask& m, const FT_Bitmap& bmp, int left, int top, int cx0, int cy0, int cx1, int cy1) {
    for (unsigned r = 0; r < bmp.rows; ++r) {
        int y = top + int(r);
        if (y < cy0 || y >= cy1) continue;
        for (unsigned c = 0; c < bmp.width; ++c) {
            int x = left + int(c);
            if (x < cx0 || x >= cx1) continue;
            float v = float(bmp.buffer[r * unsigned(bmp.pitch) + c]) / 255.0f;
            // Taking the maximum keeps overlapping glyph edges from adding up beyond full
            // coverage.
            m.At(x, y) = std::max(m.At(x, y), v);
        }
    }
}

}  // namespace

bool FontAvailable(const char* font) { return Face(font) != nullptr; }

float TextWidth(const TextStyle& st, const std::string& utf8) {
    float w = 0;
    FT_Face face = Prepare(st, 0, 0);
    for (unsigned cp : Decode(utf8)) {
        if (!face || FT_Load_Char(face, cp, FT_LOAD_NO_HINTING)) continue;
        w += float(face->glyph->advance.x) / 64.0f + st.tracking;
    }
    // The last letter's tracking is not part of the width: three advances of 10 with tracking 2
    // give 36 - 2 = 34. DrawText's returned pen keeps it.
    return w - st.tracking;
}

float CapHeight(const TextStyle& st) {
    FT_Face face = Prepare(st, 0, 0);
    if (!face || FT_Load_Char(face, 'H', FT_LOAD_NO_HINTING)) return st.size * 0.73f;
    return float(face->glyph->metrics.horiBearingY) / 64.0f;
}

float DrawText(Mask& m, const TextStyle& st, const std::string& utf8, float x, float baseline) {
    for (unsigned cp : Decode(utf8)) {
        // The pen's fraction changes after each letter, so the transform is set again for every
        // glyph.
        FT_Face face = Prepare(st, x, baseline);
        if (!face || FT_Load_Char(face, cp, FT_LOAD_NO_HINTING | FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = face->glyph;
        Blit(m, g->bitmap, int(std::floor(x)) + g->bitmap_left, int(std::floor(baseline)) - g->bitmap_top, 0, 0,
             m.width, m.height);
        x += float(g->advance.x) / 64.0f + st.tracking;
    }
    return x;
}

void DrawTextCentred(Mask& m, const TextStyle& st, const std::string& utf8, float cx, float baseline) {
    DrawText(m, st, utf8, cx - TextWidth(st, utf8) * 0.5f, baseline);
}

void DrawFontGlyph(Mask& m, const char* font, int pixelSize, unsigned codePoint, int x, int baseline, int clipX0,
                   int clipY0, int clipX1, int clipY1) {
    FT_Face face = Face(font);
    if (!face) return;
    // Clears the stretch and shift that Prepare may have left on the shared face.
    FT_Set_Transform(face, nullptr, nullptr);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) return;
    FT_GlyphSlot g = face->glyph;
    Blit(m, g->bitmap, x + g->bitmap_left, baseline - g->bitmap_top, clipX0, clipY0, clipX1, clipY1);
}

}  // namespace pictures
