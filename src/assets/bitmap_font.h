// BitmapFont: single-line text from a 16 x 16 glyph grid in one texture, one
// display list per character code; the pen moves 9 units per glyph.
#pragma once

#include <GL/gl.h>

#include <cstdint>

class BitmapFont {
public:
    void Build(int32_t screenHeight);
    void Print(int set, int textureSelector, float x, float y, int style, float size, const char* text);
    void DrawText(int set, float x, float y, float scaleX, float scaleY, float scaleZ, const char* text);

    GLuint listBase = 0;
    GLuint fontTexture = 0;
    GLuint secondTexture = 0;
    int32_t screenHeight = 0;
};
