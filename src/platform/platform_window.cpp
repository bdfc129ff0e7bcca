#include "platform/platform_window.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/message_box.h"
#include "platform/sdl_window.h"

#ifdef ZELVANE_GL11
// The GL 1.1 layer (src/gl11) draws on OpenGL ES 3.0 (WebGL 2 in a page) and
// answers for the GL entry points beyond 1.1 itself.
extern "C" void* zelvane_gl11_proc_address(const char* name);
#endif

namespace platform {

SDL_Window* SdlWindowOf(PlatformWindow* window) { return reinterpret_cast<SDL_Window*>(window); }

namespace {

PlatformWindow* Wrap(SDL_Window* window) { return reinterpret_cast<PlatformWindow*>(window); }

// SDL's reason for the call that just failed.
Result SdlFailure() {
    const char* error = SDL_GetError();
    return Result::Because(error && *error ? error : "no reason given");
}

}  // namespace

Result RegisterWindowClass() {
    // A fullscreen show keeps its mode when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL's X11 driver drops a button press that comes within 10 ms of the
    // window gaining the focus, unless told otherwise. The show's devices
    // report every press while the window is in front: a click that brings
    // the show forward (or the chord right after switching to it) counts.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The show runs as fast as the swap allows; the driver's default interval.
    // Without a display (and unless drawing off screen) SDL would settle on
    // some driver that can show nothing; the show says so instead.
#ifdef ZELVANE_GL11
    // On X11 the ES context comes through EGL, where the layer finds its
    // entry points.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
#endif
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool offscreen = driver && std::string(driver) == "offscreen";
    if (!offscreen && !DisplayAvailable() && !std::getenv("SDL_VIDEODRIVER")) {
        return Result::Because("DISPLAY and WAYLAND_DISPLAY are not set");
    }
#ifndef _WIN32
    // Only the display named is tried: when it can't be reached, SDL would
    // go on to the next driver (Wayland, which prints a line of its own
    // without XDG_RUNTIME_DIR, and at last the off-screen one, which has no
    // 1024 x 768 mode), and the display's own reason would be lost.
    if (!offscreen && !std::getenv("SDL_VIDEODRIVER")) {
        const char* x = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const bool hasX = x && *x;
        const bool hasWayland = wayland && *wayland;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (hasWayland && wayland[0] != '/' && !(runtime && *runtime)) {
            // The Wayland socket lies in XDG_RUNTIME_DIR.
            if (!hasX) {
                return Result::Because(std::string("WAYLAND_DISPLAY=") + wayland +
                                       " is a name in XDG_RUNTIME_DIR, which is not set");
            }
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        } else {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, hasX && hasWayland ? "x11,wayland" : hasX ? "x11" : "wayland");
        }
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return Result();
#ifndef _WIN32
    // SDL says only "x11 not available" when the display named can't be
    // opened: say which.
    const std::string sdl = SDL_GetError();
    if (!std::getenv("SDL_VIDEODRIVER") && sdl.size() > 14 && sdl.compare(sdl.size() - 14, 14, " not available") == 0) {
        const char* x = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::string reason;
        if (x && *x) reason = std::string("no X display can be opened at ") + x;
        if (wayland && *wayland && sdl.find("wayland") != std::string::npos)
            reason += (reason.empty() ? "no Wayland display can be opened at " : ", nor a Wayland display at ") +
                      std::string(wayland);
        if (!reason.empty()) return Result::Because(reason);
    }
#endif
    return SdlFailure();
}

void UnregisterWindowClass() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

void ShowSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

Result RequestPixelFormat(const PixelFormatRequest& request) {
    const int channel = request.colourBits >= 32 ? 8 : request.colourBits / 3;
    const int alpha = request.colourBits >= 32 ? 8 : 0;
    int failures = 0;
    failures += SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel) != 0;
    failures += SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel) != 0;
    failures += SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel) != 0;
    failures += SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha) != 0;
    failures += SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits) != 0;
    failures += SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0) != 0;
    failures += SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, request.doubleBuffer ? 1 : 0) != 0;
#ifdef ZELVANE_GL11
    failures += SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES) != 0;
    failures += SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3) != 0;
    failures += SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0) != 0;
#else
    failures += SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY) != 0;
#endif
    return failures == 0 ? Result() : SdlFailure();
}

Outcome<PlatformWindow*> CreatePopupWindow(const char* caption, int width, int height, WindowMode mode) {
    std::string title = Cp1254ToUtf8(caption);
    Uint32 flags = SDL_WINDOW_OPENGL;
    int x = 0, y = 0;
    switch (mode) {
        case WindowMode::Fullscreen:
            flags |= SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
            break;
        case WindowMode::Windowed:
            flags |= SDL_WINDOW_SHOWN;
            x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
            break;
        case WindowMode::Fit: {
            // Made at the desktop's size from the start: without a window
            // manager nothing would grow it later.
            flags |= SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_DisplayMode desktop;
            if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
                width = desktop.w;
                height = desktop.h;
            }
            break;
        }
        case WindowMode::Offscreen:
            flags |= SDL_WINDOW_HIDDEN;
            break;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!window) return SdlFailure();
    return Wrap(window);
}

void DestroyWindow(PlatformWindow* window) {
    if (window) SDL_DestroyWindow(SdlWindowOf(window));
}

Result SwitchDisplayMode(PlatformWindow* window, int width, int height, int bits) {
    SDL_Window* w = SdlWindowOf(window);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    const int display = SDL_GetWindowDisplayIndex(w);
    if (display < 0) return Result::Because(std::string("the window is on no display (") + SDL_GetError() + ")");
    const int count = SDL_GetNumDisplayModes(display);
    const int bytes = (bits + 7) / 8;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        if (mode.w != width || mode.h != height) continue;
        if (static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) != bytes) continue;
        mode.refresh_rate = 0;  // the driver's choice
        if (SDL_SetWindowDisplayMode(w, &mode) == 0 && SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) == 0)
            return Result();
        return Result::Because("the display could not switch to " + size + " (" + SDL_GetError() + ")");
    }
    return Result::Because("this display has no " + size + " mode");
}

Result RestoreDisplayMode(PlatformWindow* window) {
    if (!window) return Result();
    if (SDL_SetWindowFullscreen(SdlWindowOf(window), 0) != 0) return SdlFailure();
    return Result();
}

Result GlLibraryLoaded() {
    // Creating an OpenGL window loads the driver; loading again only counts up.
    if (SDL_GL_LoadLibrary(nullptr) != 0) return SdlFailure();
    SDL_GL_UnloadLibrary();
    return Result();
}

Outcome<GlContext*> CreateGlContext(PlatformWindow* window) {
    SDL_GLContext context = SDL_GL_CreateContext(SdlWindowOf(window));
    if (!context) return SdlFailure();
    return reinterpret_cast<GlContext*>(context);
}

Result MakeCurrent(PlatformWindow* window, GlContext* context) {
    if (SDL_GL_MakeCurrent(SdlWindowOf(window), reinterpret_cast<SDL_GLContext>(context)) != 0) return SdlFailure();
    return Result();
}

Result DeleteGlContext(GlContext* context) {
    if (!context) return Result::Because("no context to delete");
    SDL_GL_DeleteContext(reinterpret_cast<SDL_GLContext>(context));
    return Result();
}

bool PixelFormatSatisfied(const PixelFormatRequest& request) {
    int red = 0, green = 0, blue = 0, depth = 0, doubleBuffer = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    const int channel = request.colourBits >= 32 ? 8 : request.colourBits / 3;
#ifdef ZELVANE_GL11
    // An EGL (or WebGL) window surface always draws into a back buffer that
    // the swap shows; SDL reports 0 for it there.
    doubleBuffer = request.doubleBuffer ? 1 : 0;
#endif
    return red >= channel && green >= channel && blue >= channel && depth >= request.depthBits &&
           (doubleBuffer != 0) == request.doubleBuffer;
}

void ShowAndFocus(PlatformWindow* window) {
    SDL_Window* w = SdlWindowOf(window);
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN) return;  // an offscreen window stays hidden
    SDL_ShowWindow(w);
    SDL_RaiseWindow(w);
    SDL_SetWindowInputFocus(w);
}

void SwapBuffers(PlatformWindow* window) { SDL_GL_SwapWindow(SdlWindowOf(window)); }

bool HasInputFocus(PlatformWindow* window) {
    return window && (SDL_GetWindowFlags(SdlWindowOf(window)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void DrawableSize(PlatformWindow* window, int* width, int* height) {
    SDL_GL_GetDrawableSize(SdlWindowOf(window), width, height);
}

bool PollWindowEvent(WindowEvent* event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    event->type = WindowEvent::kOther;
    event->width = event->height = 0;
    if (e.type == SDL_QUIT) {
        event->type = WindowEvent::kQuit;
    } else if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            event->type = WindowEvent::kClose;
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            event->type = WindowEvent::kSize;
            event->width = e.window.data1;
            event->height = e.window.data2;
        }
    }
    return true;
}

void PostQuit() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void UseOffscreenVideo() { SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen"); }

#ifdef ZELVANE_GL11
void* GlProcAddress(const char* name) { return zelvane_gl11_proc_address(name); }
#else
void* GlProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }
#endif

std::string DisplayName() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && std::string(driver) == "offscreen") return "the off-screen display";
    const char* x = std::getenv("DISPLAY");
    if (x && *x) return std::string("display ") + x;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) return std::string("Wayland display ") + wayland;
    return "no display";
}

bool DisplayAvailable() {
#ifdef _WIN32
    return true;  // a Windows session always has its desktop (a hidden window draws off screen)
#else
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
#endif
}

}  // namespace platform
