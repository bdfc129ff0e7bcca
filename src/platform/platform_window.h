// The window half of the stand-in platform layer, on SDL2: video start-up, the
// topmost borderless window, the exact display-mode switch and its restore,
// the GL context, buffer swaps and the non-blocking event queue.
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace platform {

struct PlatformWindow;  // an SDL window
struct GlContext;       // an SDL GL context

enum class WindowMode {
    Fullscreen,  // switch the display to exactly width x height
    Windowed,    // a plain window of width x height, no mode switch
    Fit,         // fullscreen at the desktop's own resolution, no mode switch
    Offscreen,   // a hidden window; the picture is only read back (recording)
};

// What the show asks of its GL pixel format.
struct PixelFormatRequest {
    int colourBits = 32;
    int depthBits = 24;
    bool doubleBuffer = true;
};

// The "window class": video start-up. A failure with the video system's
// reason when it is missing or can't reach the display.
Result RegisterWindowClass();
void UnregisterWindowClass();

void ShowSystemCursor(bool show);

// Sets the GL attributes that the window's visual and its context are chosen
// by. Must run before CreatePopupWindow as well (X11 picks the visual there).
Result RequestPixelFormat(const PixelFormatRequest& request);

// Fullscreen: a topmost borderless popup at (0, 0) of width x height.
// Windowed: a plain decorated window. Fit: a fullscreen window at the
// desktop's resolution. Offscreen: a hidden window. A failure carries the
// video system's reason.
Outcome<PlatformWindow*> CreatePopupWindow(const char* caption, int width, int height,
                                           WindowMode mode = WindowMode::Fullscreen);
// popup true: the fullscreen popup; false: a plain window.
inline Outcome<PlatformWindow*> CreatePopupWindow(const char* caption, int width, int height, bool popup) {
    return CreatePopupWindow(caption, width, height, popup ? WindowMode::Fullscreen : WindowMode::Windowed);
}
void DestroyWindow(PlatformWindow* window);

// Switches the window's display to exactly width x height (no other size is
// accepted). A failure when the display has no such mode or the switch
// failed; its reason says which, in words for a message line.
Result SwitchDisplayMode(PlatformWindow* window, int width, int height, int bits);
// Leaves fullscreen; the desktop's mode comes back. A failure carries the
// video system's reason.
Result RestoreDisplayMode(PlatformWindow* window);

// These three fail with the video system's reason.
Result GlLibraryLoaded();
Outcome<GlContext*> CreateGlContext(PlatformWindow* window);
Result MakeCurrent(PlatformWindow* window, GlContext* context);
// Fails for a null context.
Result DeleteGlContext(GlContext* context);
// True when the current context has at least the requested format.
bool PixelFormatSatisfied(const PixelFormatRequest& request);

void ShowAndFocus(PlatformWindow* window);
void SwapBuffers(PlatformWindow* window);
bool HasInputFocus(PlatformWindow* window);

// The window's current drawable size in pixels.
void DrawableSize(PlatformWindow* window, int* width, int* height);

struct WindowEvent {
    enum Type { kNone, kQuit, kClose, kSize, kOther } type = kNone;
    int width = 0;
    int height = 0;
};
// Takes one waiting event without blocking; false when none waits.
bool PollWindowEvent(WindowEvent* event);
// Puts a quit message on the queue (the loop leaves at the next check).
void PostQuit();

// The display the show opens on, for messages ("display :0").
std::string DisplayName();
// True when an X display or Wayland compositor is named.
bool DisplayAvailable();

// Without a display, windows and GL contexts can still be made off screen
// (EGL); call before RegisterWindowClass.
void UseOffscreenVideo();

// A GL entry point beyond OpenGL 1.1 (framebuffer objects), or null.
void* GlProcAddress(const char* name);

}  // namespace platform
