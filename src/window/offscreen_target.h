// A 1024 x 768 framebuffer object the whole show draws into when it is not
// drawn straight to the screen: --fit scales it onto any display, recording
// reads it back. Screen copies and read-backs then read it, as they would
// read the back buffer.
#pragma once

#include <GL/gl.h>

class OffscreenTarget {
public:
    // Makes the framebuffer (colour and 24-bit depth) and binds it for both
    // drawing and reading. False when framebuffer objects are unavailable.
    bool Create(int width, int height);
    bool active() const { return framebuffer_ != 0; }

    // Shows the picture on the window's own framebuffer, scaled to the
    // largest area of the picture's aspect with black bars, then binds the
    // offscreen framebuffer again. The caller swaps in between.
    void Present(int windowWidth, int windowHeight);
    void Rebind();

private:
    GLint savedViewport_[4] = {0, 0, 0, 0};
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
    int width_ = 0;
    int height_ = 0;
};
