// A real GL context for render tests: a 1024 x 768 window on the X display
// (Xvfb in CI) with the show's pixel format, made current. Tests draw into
// the back buffer and read it back with Pixel / ReadRgb.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "platform/platform_window.h"

class TestGlContext {
public:
    TestGlContext(int width = 1024, int height = 768);
    ~TestGlContext();
    TestGlContext(const TestGlContext&) = delete;
    TestGlContext& operator=(const TestGlContext&) = delete;

    // False when no display or no GL is available; tests then GTEST_SKIP.
    bool ok() const { return context_ != nullptr; }
    platform::PlatformWindow* window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The back buffer (GL's bottom-up rows) after glFinish.
    std::vector<uint8_t> ReadRgb();
    struct Rgb {
        int r, g, b;
    };
    // One pixel, x from the left and y from the TOP of the window.
    Rgb Pixel(int x, int yFromTop);

private:
    int width_;
    int height_;
    platform::PlatformWindow* window_ = nullptr;
    platform::GlContext* context_ = nullptr;
    std::vector<uint8_t> pixels_;
};

// A 2 x 2 texture of one colour, nearest-filtered (the context must be current).
GLuint SolidTexture(uint8_t r, uint8_t g, uint8_t b);

// Skips the current test when there is no display to render on.
#define REQUIRE_GL(ctx)                                                        \
    do {                                                                       \
        if (!(ctx).ok()) GTEST_SKIP() << "no X display / GL context available"; \
    } while (0)
