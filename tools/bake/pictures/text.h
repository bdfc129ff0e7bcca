// Lettering with FreeType from the DejaVu fonts: antialiased coverage masks
// at any size, with a horizontal scale so text can be laid out for the
// aspect at which a picture is finally shown.
#pragma once

#include <string>

#include "pictures/raster.h"

namespace pictures {

struct TextStyle {
    const char* font = "DejaVuSans-Bold.ttf";  // a file in the DejaVu folder
    float size = 32.0f;                          // em size in pixels
    float xScale = 1.0f;                         // horizontal stretch of the glyphs
    float tracking = 0.0f;                       // extra space after each letter, pixels
};

// Opens the fonts on first use; false (with a message on stderr) when a font
// file cannot be read.
bool FontAvailable(const char* font);

// Advance width of the text in pixels (UTF-8 in).
float TextWidth(const TextStyle& style, const std::string& utf8);
// Height of capitals above the baseline in pixels.
float CapHeight(const TextStyle& style);

// Draws the text into the mask (max of coverages) with its baseline at y and
// its pen starting at x. Returns the pen's end position.
float DrawText(Mask& m, const TextStyle& style, const std::string& utf8, float x, float baseline);
// The same, centred horizontally on cx.
void DrawTextCentred(Mask& m, const TextStyle& style, const std::string& utf8, float cx, float baseline);

// One glyph for the bitmap font: hinted rendering of a Unicode code point with
// its origin at the whole pixel (x, baseline); clipped to the box
// [clipX0, clipX1) x [clipY0, clipY1).
void DrawFontGlyph(Mask& m, const char* font, int pixelSize, unsigned codePoint, int x, int baseline, int clipX0,
                   int clipY0, int clipX1, int clipY1);

}  // namespace pictures
