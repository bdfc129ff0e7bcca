// Texture loaders: BMP files (named with their extension, one level, linear)
// and JPEG files (base name + ".jpg", full mipmap chain, trilinear).
#pragma once

#include <GL/gl.h>

#include <cstdint>

struct JpegImage {
    int32_t components;
    uint8_t* pixels;  // components * width * height bytes, top row first
    int32_t width;
    int32_t height;
};

// Writes *textureOut only on success.
bool LoadJpegTexture(GLuint* textureOut, const char* baseName);
JpegImage* DecodeJpegFile(const char* baseName);
void FlipImageRows(int32_t width, int32_t height, uint8_t* pixels);

// GlWindow::LoadBmpTexture, GlWindow::CreateRenderTexture and
// GlWindow::SetSphereMap are defined in texture_loader.cpp as well.
