/*
 * Turns canvas coordinates into target pixels for the GL calls that need them. Fit sets the scale
 * and offsets that the later mappings use, and the functions in the canvas namespace apply them
 * through one shared current canvas. Reads from the target are bracketed by Resolve and
 * DoneReading, which do nothing unless a resolver is set.
 */
#include "window/canvas.h"

#include <algorithm>
#include <cmath>

namespace {

Canvas gIdentity;
// Not owned and never null: a canvas set here must outlive its use or be replaced first.
Canvas* gCurrent = &gIdentity;

}  // namespace

void Canvas::Fit(int targetWidth, int targetHeight) {
    targetWidth_ = targetWidth;
    targetHeight_ = targetHeight;
    // The largest picture of the canvas's shape that fits, centred.
    const float byWidth = static_cast<float>(targetWidth) / static_cast<float>(kWidth);
    const float byHeight = static_cast<float>(targetHeight) / static_cast<float>(kHeight);
    // The smaller ratio makes both sides fit: 1920 x 1080 gives min(1.875, 1.40625), so a 1440 x
    // 1080 picture with offsetX_ 240.
    scale_ = std::min(byWidth, byHeight);
    const int pictureWidth = static_cast<int>(std::lround(kWidth * scale_));
    const int pictureHeight = static_cast<int>(std::lround(kHeight * scale_));
    offsetX_ = (targetWidth - pictureWidth) / 2;
    offsetY_ = (targetHeight - pictureHeight) / 2;
}

Canvas::Rect Canvas::ToTarget(int x, int y, int w, int h) const {
    if (identity()) return {x, y, w, h};
    const auto edgeX = [this](int v) { return offsetX_ + static_cast<int>(std::lround(v * scale_)); };
    const auto edgeY = [this](int v) { return offsetY_ + static_cast<int>(std::lround(v * scale_)); };
    const int left = edgeX(x);
    const int bottom = edgeY(y);
    // Sizes are differences of rounded edges, not rounded sizes: at scale 1.40625, rows 100 to 668
    // land on 141 to 939, 798 high, where 568 scaled alone would round to 799.
    return {left, bottom, edgeX(x + w) - left, edgeY(y + h) - bottom};
}

int Canvas::Pixels(int canvasPixels) const {
    if (scale_ == 1.0f) return canvasPixels;
    return std::max(1, static_cast<int>(std::lround(canvasPixels * scale_)));
}

void Canvas::SetResolver(Resolver resolver, void* user) {
    resolver_ = resolver;
    resolverUser_ = user;
}

void Canvas::Resolve(const Rect& target) const {
    if (resolver_) resolver_(resolverUser_, target);
}

void Canvas::DoneReading() const {
    // The empty rectangle tells the resolver that reading is over.
    if (resolver_) resolver_(resolverUser_, Rect{0, 0, 0, 0});
}

Canvas& CurrentCanvas() { return *gCurrent; }

void SetCurrentCanvas(Canvas* canvas) { gCurrent = canvas ? canvas : &gIdentity; }

namespace canvas {

void Viewport(int x, int y, int w, int h) {
    const Canvas::Rect r = CurrentCanvas().ToTarget(x, y, w, h);
    glViewport(r.x, r.y, r.w, r.h);
}

void LineWidth(float width) {
    const Canvas& c = CurrentCanvas();
    glLineWidth(c.scale() == 1.0f ? width : width * c.scale());
}

void CopyToTexture(GLenum internalFormat, int x, int y, int w, int h) {
    const Canvas& c = CurrentCanvas();
    const Canvas::Rect r = c.ToTarget(x, y, w, h);
    c.Resolve(r);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, internalFormat, r.x, r.y, r.w, r.h, 0);
    c.DoneReading();
}

int TextureSide(int canvasPixels) { return CurrentCanvas().Pixels(canvasPixels); }

void ReadTarget(uint8_t* out) {
    const Canvas& c = CurrentCanvas();
    const Canvas::Rect whole{0, 0, c.targetWidth(), c.targetHeight()};
    c.Resolve(whole);
    // Packs rows without padding, so `out` needs exactly width * height * 3 bytes; GL's default
    // alignment of 4 would pad a 1366-pixel row from 4098 to 4100.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, whole.w, whole.h, GL_RGB, GL_UNSIGNED_BYTE, out);
    c.DoneReading();
}

}  // namespace canvas
