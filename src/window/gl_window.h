// GlWindow: the one window of the show and everything that goes with it: the
// fullscreen popup, the display-mode switch, the GL context and the fixed GL
// state all drawing starts from (light and material aside: the scene
// toolkit's), the two projections, frame begin and end, the warning box and
// the tear-down.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "platform/platform_window.h"
#include "window/canvas.h"
#include "window/frame_timer.h"
#include "window/offscreen_target.h"

class GlWindow {
public:
    GlWindow();
    ~GlWindow();

    bool Create(int width, int height, int bits, const char* caption, const char* className);
    bool InitContext(int depthBits, int colourBits);
    bool SetupPixelFormat(int depthBits, int colourBits);
    bool InitGlState();
    void ResetPerspective();
    void SetViewportPerspective(float x, float y, float w, float h);
    void BeginFrame(bool clearColour);
    void EndFrame();
    void ShowMessage(const char* text);
    // The show's box alone, for a step of a failure that is said in one
    // line elsewhere.
    void ShowBoxOnly(const char* text);
    // Why Create failed, for that one line ("this display has no 1024 x 768
    // mode; ..."); empty when it did not.
    const std::string& failure() const { return failure_; }
    void Destroy();

    // Where frames go: the swap, plus whatever the shell hooks in after each
    // drawn frame and before the swap (frame capture reads the back buffer).
    using FrameHook = void (*)(void* user);
    void SetBeforeSwapHook(FrameHook hook, void* user);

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

    // How Create opens the window: the show's exact-mode fullscreen, a plain
    // window, fullscreen at the desktop's own resolution (the picture drawn
    // at that resolution), or no visible window at all (recording, shots).
    platform::WindowMode mode = platform::WindowMode::Fullscreen;
    // The size of the picture drawn without a visible window (0: the
    // window's own 1024 x 768), and the samples per pixel (0: no
    // multisampling). Set before Create.
    int targetWidth = 0;
    int targetHeight = 0;
    int samples = 0;
    // Create failed because the GL cannot draw a picture of that size (or
    // with that many samples); the message is out.
    bool sizeRefused = false;

    // Where the 1024 x 768 picture lands: the target's size, scale and bars.
    Canvas canvas;

private:
    bool Fail(const char* boxText, const std::string& reason);
    std::string failure_;
    void Perspective(GLint x, GLint y, GLsizei w, GLsizei h, double farPlane);
    bool DrawsOffscreen() const { return mode == platform::WindowMode::Offscreen || samples > 1; }
    // The GL can draw the target picture: false with the message out.
    bool TargetFits();
    static void ResolveForReading(void* self, const Canvas::Rect& target);

    OffscreenTarget offscreen_;
    bool classRegistered_ = false;
    FrameHook beforeSwap_ = nullptr;
    void* beforeSwapUser_ = nullptr;
};
