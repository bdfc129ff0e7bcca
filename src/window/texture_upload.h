// The one way a picture becomes a GL texture. BMP pictures go up as one
// level with linear filtering; JPEG pictures as a full mipmap chain with
// trilinear filtering, modulated by the current colour.
#pragma once

#include <GL/gl.h>

#include "platform/rgb_image.h"

enum class TextureFiltering {
    Linear,     // level 0 only, GL_LINEAR both ways
    Mipmapped,  // every level (GLU builds them), GL_LINEAR_MIPMAP_LINEAR
};

// Generates one texture name into *textureOut, binds it and uploads the
// picture with the filtering given.
void UploadTexture(GLuint* textureOut, const RgbImage& image, TextureFiltering filtering);

// Puts a new picture into an existing texture under the same name, so every
// holder of the name draws the new one; the old picture's storage is freed,
// including levels the new one does not have. Leaves the texture bound.
void ReplaceTexture(GLuint texture, const RgbImage& image, TextureFiltering filtering);

// A new blank RGBA render texture holding a 512 x 512 square of canvas
// pixels (screen copies go into it), linear filtering.
GLuint CreateRenderTexture();
// Makes a render texture blank again, as CreateRenderTexture made it.
void ClearRenderTexture(GLuint texture);
