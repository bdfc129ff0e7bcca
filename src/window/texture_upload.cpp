#include "window/texture_upload.h"

#include <GL/glu.h>

#include <cstdlib>

#include "window/canvas.h"

namespace {

// The picture into the bound texture.
void FillBound(const RgbImage& image, TextureFiltering filtering) {
    if (filtering == TextureFiltering::Linear) {
        glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE, image.pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        return;
    }
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, image.pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// How many levels the bound texture holds, counting from 0 while they
// have a size.
GLint LevelCount() {
    GLint levels = 0;
    for (GLint level = 0; level < 32; ++level) {
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        if (width <= 0) break;
        levels = level + 1;
    }
    return levels;
}

}  // namespace

void UploadTexture(GLuint* textureOut, const RgbImage& image, TextureFiltering filtering) {
    glGenTextures(1, textureOut);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // RgbImage rows carry no padding
    glBindTexture(GL_TEXTURE_2D, *textureOut);
    FillBound(image, filtering);
}

void ReplaceTexture(GLuint texture, const RgbImage& image, TextureFiltering filtering) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint oldLevels = LevelCount();
    FillBound(image, filtering);
    // The new chain: level 0 alone, or down to 1 x 1 from the size GLU gave
    // level 0. Older levels past it are emptied.
    GLint newLevels = 1;
    if (filtering == TextureFiltering::Mipmapped) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        for (GLint size = width > height ? width : height; size > 1; size /= 2) ++newLevels;
    }
    for (GLint level = newLevels; level < oldLevels; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, 3, 0, 0, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
}

GLuint CreateRenderTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    ClearRenderTexture(texture);
    return texture;
}

void ClearRenderTexture(GLuint texture) {
    // 512 x 512 canvas pixels: as many texels as the copies into it bring.
    const int side = canvas::TextureSide(512);
    const size_t size = static_cast<size_t>(side) * static_cast<size_t>(side) * 4;
    void* zeros = std::calloc(size, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    std::free(zeros);
}
