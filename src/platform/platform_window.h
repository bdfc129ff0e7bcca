// The window half of the stand-in platform layer, on SDL2: video start-up, the
// topmost borderless window, the exact display-mode switch and its restore,
// the GL context, buffer swaps and the non-blocking event queue.
#pragma once

#include <cstdint>
#include <string>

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

// The "window class": video start-up. False when the video system is missing.
bool RegisterWindowClass();
void UnregisterWindowClass();

void ShowSystemCursor(bool show);

// Sets the GL attributes that the window's visual and its context are chosen
// by. Must run before CreatePopupWindow as well (X11 picks the visual there).
bool RequestPixelFormat(const PixelFormatRequest& request);

// Fullscreen: a topmost borderless popup at (0, 0) of width x height.
// Windowed: a plain decorated window. Fit: a fullscreen window at the
// desktop's resolution. Offscreen: a hidden window.
PlatformWindow* CreatePopupWindow(const char* caption, int width, int height,
                                  WindowMode mode = WindowMode::Fullscreen);
// popup true: the fullscreen popup; false: a plain window.
inline PlatformWindow* CreatePopupWindow(const char* caption, int width, int height, bool popup) {
    return CreatePopupWindow(caption, width, height, popup ? WindowMode::Fullscreen : WindowMode::Windowed);
}
void DestroyWindow(PlatformWindow* window);

// Switches the window's display to exactly width x height (no other size is
// accepted). False when the display has no such mode or the switch failed;
// `why` then says which, in words for a message line.
bool SwitchDisplayMode(PlatformWindow* window, int width, int height, int bits, std::string* why);
// Leaves fullscreen; the desktop's mode comes back.
bool RestoreDisplayMode(PlatformWindow* window);

bool GlLibraryLoaded();
GlContext* CreateGlContext(PlatformWindow* window);
bool MakeCurrent(PlatformWindow* window, GlContext* context);
bool DeleteGlContext(GlContext* context);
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

// True when an X display or Wayland compositor is reachable.
// The video system's reason for the last failure.
std::string LastWindowError();
// The display the show opens on, for messages ("display :0").
std::string DisplayName();
bool DisplayAvailable();

// Without a display, windows and GL contexts can still be made off screen
// (EGL); call before RegisterWindowClass.
void UseOffscreenVideo();

// A GL entry point beyond OpenGL 1.1 (framebuffer objects), or null.
void* GlProcAddress(const char* name);

}  // namespace platform
