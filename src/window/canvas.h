// The canvas: the show draws in the pixels of a 1024 x 768 picture, and the
// picture lands on a target of any size, scaled by one factor and centred,
// with black bars where the target's shape differs. Every GL call that
// speaks in pixels goes through here: viewports, screen copies, line widths,
// the size of render textures and read-backs. At scale 1 with no bars each
// is exactly the GL call it stands for.
#pragma once

#include <GL/gl.h>

#include <cstdint>

class Canvas {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // Fits the canvas into a target of that size.
    void Fit(int targetWidth, int targetHeight);

    int targetWidth() const { return targetWidth_; }
    int targetHeight() const { return targetHeight_; }
    float scale() const { return scale_; }
    bool identity() const { return scale_ == 1.0f && offsetX_ == 0 && offsetY_ == 0; }

    // A canvas rectangle (GL's pixel coordinates, origin bottom left) in
    // target pixels. Edges are mapped one by one, so rectangles that meet on
    // the canvas meet on the target.
    struct Rect {
        GLint x, y;
        GLsizei w, h;
    };
    Rect ToTarget(int x, int y, int w, int h) const;
    // A length on the canvas in target pixels (at least 1).
    int Pixels(int canvasPixels) const;

    // What the window does before a screen copy or a read-back when it draws
    // into a multisampled target: resolve that rectangle (in target pixels)
    // into a plain buffer and read from there.
    using Resolver = void (*)(void* user, const Rect& target);
    void SetResolver(Resolver resolver, void* user);
    void Resolve(const Rect& target) const;
    void DoneReading() const;

private:
    int targetWidth_ = kWidth;
    int targetHeight_ = kHeight;
    float scale_ = 1.0f;
    int offsetX_ = 0;
    int offsetY_ = 0;
    Resolver resolver_ = nullptr;
    void* resolverUser_ = nullptr;
};

// A rectangle of the canvas in GL's pixel coordinates (origin bottom left).
struct Viewport {
    int x, y, w, h;
};

// The letterboxed band the 3D picture fills: 100 rows above and below.
constexpr Viewport kLetterbox{0, 100, Canvas::kWidth, 568};

// The canvas the show draws on: the window's, once it exists; until then
// (and in tests that draw without a window) the identity.
Canvas& CurrentCanvas();
void SetCurrentCanvas(Canvas* canvas);

namespace canvas {

// glViewport of a canvas rectangle.
void Viewport(int x, int y, int w, int h);
// glLineWidth of a width in canvas pixels.
void LineWidth(float width);
// glCopyTexImage2D of a canvas rectangle into the bound texture.
void CopyToTexture(GLenum internalFormat, int x, int y, int w, int h);
// The side of a render texture that holds a square of canvas pixels.
int TextureSide(int canvasPixels);
// The whole target as R, G, B rows, bottom row first (bars included).
void ReadTarget(uint8_t* out);

}  // namespace canvas
