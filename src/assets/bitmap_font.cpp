/*
 * Compiles one textured quad per character code, then draws a string by letting glCallLists turn
 * each byte into a list number. Build needs a current GL context and comes before Print, which
 * uses its screen height to flip y. Print sets texture, colour and scale; DrawText uses whatever
 * texture is bound.
 */
#include "assets/bitmap_font.h"

#include <cstring>

namespace {

// Texts are copied into a buffer of this size; longer ones print their first
// kTextBufferSize - 1 characters.
const size_t kTextBufferSize = 124;

}  // namespace

void BitmapFont::Build(int32_t height) {
    listBase = glGenLists(256);
    for (int k = 0; k < 256; ++k) {
        // A cell is 1/16 of the texture. Code 65 is column 1, row 4: s from 0.0625 to 0.125, t
        // from 0.75 down to 0.6875.
        const float s0 = float(k % 16) * 0.0625f;
        const float s1 = s0 + 0.0625f;
        const float tTop = 1.0f - float(k / 16) * 0.0625f;
        const float tBottom = tTop - 0.0625f;
        glNewList(listBase + GLuint(k), GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(s0, tBottom);
        glVertex2i(0, 0);
        glTexCoord2f(s1, tBottom);
        glVertex2i(16, 0);
        glTexCoord2f(s1, tTop);
        glVertex2i(16, 16);
        glTexCoord2f(s0, tTop);
        glVertex2i(0, 16);
        glEnd();
        // Compiled into the list, so each glyph moves the matrix for the next one.
        glTranslated(9, 0, 0);
        glEndList();
    }
    screenHeight = height;
}

void BitmapFont::Print(int set, int textureSelector, float x, float y, int style, float size, const char* text) {
    if (!(float(screenHeight) > y)) return;
    glBindTexture(GL_TEXTURE_2D, textureSelector == 11 ? fontTexture : secondTexture);
    glColor4ub(255, 255, 255, 255);
    // Within these limits style 0 scales by 0.4 to 1.7, style 1 by 2.3 down to 1.0.
    if (size > 0.8f) size = 0.8f;
    if (size < -0.5f) size = -0.5f;
    float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
    switch (style) {
    case 0:
        scaleX = scaleY = scaleZ = size + 0.9f;
        break;
    case 1:
        scaleX = scaleY = scaleZ = 1.8f - size;
        break;
    case 4:
        scaleY = scaleZ = size + 0.5f;
        break;
    default:
        break;
    }
    DrawText(set, x, float(screenHeight) - y, scaleX, scaleY, scaleZ, text);
}

void BitmapFont::DrawText(int set, float x, float y, float scaleX, float scaleY, float scaleZ, const char* text) {
    if (!text) return;
    char copy[kTextBufferSize] = {};
    const size_t length = strnlen(text, kTextBufferSize - 1);
    std::memcpy(copy, text, length);
    float left = x;
    if (set == 1) {
        // Three blanks in place of the first three characters, drawn from 27
        // units (three pen steps) to the left: the fourth lands at x.
        std::memset(copy, ' ', 3);
        left = x - 27.0f;
    }
    glEnable(GL_BLEND);
    // Black texels leave the screen unchanged and white ones replace it, so overlapping quads
    // don't erase their neighbours.
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(left, y, 0.0f);
    glScalef(scaleX, scaleY, scaleZ);
    glListBase(listBase);
    glCallLists(GLsizei(length), GL_UNSIGNED_BYTE, copy);
    // Also undoes the pen steps the glyph lists added.
    glPopMatrix();
    glDisable(GL_BLEND);
}
