// A framebuffer object the whole show draws into when it is not drawn
// straight to the screen: recordings and shots read it back, --msaa draws
// into a multisampled one. Screen copies and read-backs then read it (or,
// when multisampled, a plain buffer it is resolved into), as they would
// read the back buffer.
#pragma once

#include <GL/gl.h>

#include <string>

#include "platform/result.h"

class OffscreenTarget {
public:
    ~OffscreenTarget();

    // Makes the framebuffer (colour and 24-bit depth, `samples` per pixel
    // when above 1) and binds it for drawing and reading. A failure with
    // the reason when framebuffer objects are unavailable or the GL cannot
    // hold a picture of that size.
    platform::Result Create(int width, int height, int samples);
    bool active() const { return framebuffer_ != 0; }

    // Shows the picture on the window's own framebuffer, scaled to the
    // largest area of the picture's aspect with black bars, then binds the
    // offscreen framebuffer again. The caller swaps in between.
    void Present(int windowWidth, int windowHeight);
    void Rebind();

    // Multisampled only: resolves a rectangle into the plain buffer and
    // reads from there (an empty rectangle reads from the drawing buffer
    // again).
    void ResolveForReading(GLint x, GLint y, GLsizei w, GLsizei h);

private:
    void Release();

    GLint savedViewport_[4] = {0, 0, 0, 0};
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
    GLuint resolved_ = 0;        // the plain framebuffer a multisampled one resolves into
    GLuint resolvedColour_ = 0;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
};
