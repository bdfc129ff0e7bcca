/*
 * Opens a window with a current GL context for tests to draw in, and reads its back buffer as RGB
 * bytes. Construction stops at the first step that fails, leaving the context null, which is what
 * ok() reports. Reading and SolidTexture need that context to be current.
 */
#include "support/gl_test_context.h"

#include <cstddef>

TestGlContext::TestGlContext(int width, int height) : width_(width), height_(height) {
    if (!platform::DisplayAvailable() || !platform::RegisterWindowClass()) return;
    platform::PixelFormatRequest request;
    if (!platform::RequestPixelFormat(request)) return;
    window_ = platform::CreatePopupWindow("render test", width, height, true).value;
    if (!window_) return;
    context_ = platform::CreateGlContext(window_).value;
    // A context that cannot be made current is dropped, so a non-null context_ means setup
    // succeeded.
    if (context_ && !platform::MakeCurrent(window_, context_)) {
        platform::DeleteGlContext(context_);
        context_ = nullptr;
    }
    if (context_) {
        glViewport(0, 0, width, height);
        glReadBuffer(GL_BACK);
        glDrawBuffer(GL_BACK);
    }
}

TestGlContext::~TestGlContext() {
    if (context_) {
        platform::MakeCurrent(window_, nullptr);
        platform::DeleteGlContext(context_);
    }
    platform::DestroyWindow(window_);
    if (window_) platform::UnregisterWindowClass();
}

std::vector<uint8_t> TestGlContext::ReadRgb() {
    std::vector<uint8_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
    glFinish();
    // Rows are packed without padding to fit the buffer; at GL's default alignment of 4, a width
    // of 101 would take 304 bytes a row instead of 303.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TestGlContext::Rgb TestGlContext::Pixel(int x, int yFromTop) {
    uint8_t p[4] = {};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so in a 768-high window yFromTop 0 reads row 767.
    glReadPixels(x, height_ - 1 - yFromTop, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

GLuint SolidTexture(uint8_t r, uint8_t g, uint8_t b) {
    uint8_t pixels[4 * 3] = {r, g, b, r, g, b, r, g, b, r, g, b};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    // The default minifying filter needs mipmaps, and only level 0 is supplied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
}
