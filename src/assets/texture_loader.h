// The JPEG texture loader: base name + ".jpg", a full mipmap chain,
// trilinear. (BMP textures load through GlWindow::LoadBmpTexture.)
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "platform/rgb_image.h"

// Writes *textureOut only on success.
bool LoadJpegTexture(GLuint* textureOut, const char* baseName);
// Decodes baseName + ".jpg" (grey and CMYK come out as RGB); null with a
// line naming the file when it can't. Release with FreeRgbImage.
RgbImage* DecodeJpegFile(const char* baseName);
