// Display: where the show's pictures go. The window (the show's fullscreen
// popup with its display-mode switch, a plain window, the desktop's own
// resolution, or none), its GL context with the fixed state all drawing
// starts from, the canvas that places the 1024 x 768 picture on the target,
// the off-screen target, the two projections, the frame timer, and frame
// begin and present. The show owns one; input, light, material and textures
// are not its business.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "platform/platform_window.h"
#include "platform/result.h"
#include "window/canvas.h"
#include "window/frame_timer.h"
#include "window/offscreen_target.h"

// What Display::Create opens. A size, depth or count left 0 takes its
// default; the caption and the window class are the caller's to give.
struct DisplayDescription {
    // The show's exact-mode fullscreen, a plain window, fullscreen at the
    // desktop's own resolution (the picture drawn at that resolution), or
    // no visible window at all (recording, shots).
    platform::WindowMode mode = platform::WindowMode::Fullscreen;
    int width = 0;          // the window: 0 is 1024
    int height = 0;         // 0 is 768
    int bits = 0;           // colour bits: 0 is 32
    int pictureWidth = 0;   // the picture drawn without a visible window: 0 is the window's size
    int pictureHeight = 0;
    int samples = 0;        // samples a pixel: 0 (or 1) is no multisampling
    const char* caption = nullptr;
    const char* className = nullptr;
};

class Display {
public:
    Display();
    ~Display();

    // Opens the window and its context as described. On failure the show's
    // own box for the step that failed is up, and the result holds the one
    // line: the display and the reason, or the picture size this GL can't
    // draw (a bad request).
    platform::Result Create(const DisplayDescription& description);
    platform::Result InitContext(int depthBits, int colourBits);
    platform::Result SetupPixelFormat(int depthBits, int colourBits);
    bool InitGlState();
    void ResetPerspective();
    void SetViewportPerspective(float x, float y, float w, float h);
    void BeginFrame(bool clearColour);
    // Ends a frame: FinishFrame, then Present. Between the two the back
    // buffer holds the finished picture (the show's loop takes its capture
    // there).
    void EndFrame();
    // Flushes and waits for the drawing to finish (timed in finishTicks).
    void FinishFrame();
    // Shows the finished frame (the swap) and counts it.
    void Present();
    void ShowMessage(const char* text);
    // The show's box alone, for a step of a failure that is said in one
    // line elsewhere.
    void ShowBoxOnly(const char* text);
    void Destroy();

    // Counter ticks spent waiting in glFinish, summed (the renderer's share
    // of a frame; the recorder reports it).
    int64_t finishTicks = 0;

    platform::PlatformWindow* window = nullptr;
    platform::GlContext* renderContext = nullptr;
    FrameTimer timer;
    char className[150] = {};
    char caption[150] = {};
    int32_t width = 1024;
    int32_t height = 768;

    // As Create opened it: the window's mode, the size of the picture the
    // show draws into, and the samples a pixel.
    platform::WindowMode mode = platform::WindowMode::Fullscreen;
    int targetWidth = 0;
    int targetHeight = 0;
    int samples = 0;

    // Where the 1024 x 768 picture lands: the target's size, scale and bars.
    Canvas canvas;

private:
    // Raises the step's box; the result says why the window did not open.
    platform::Result Fail(const char* boxText, const std::string& reason);
    void Perspective(GLint x, GLint y, GLsizei w, GLsizei h, double farPlane);
    bool DrawsOffscreen() const { return mode == platform::WindowMode::Offscreen || samples > 1; }
    // The GL can draw the target picture (a bad request when not).
    platform::Result TargetFits();
    static void ResolveForReading(void* self, const Canvas::Rect& target);

    OffscreenTarget offscreen_;
    bool classRegistered_ = false;
    // The pixel format asked for before the window was made.
    platform::Result visualRequest_;
};
