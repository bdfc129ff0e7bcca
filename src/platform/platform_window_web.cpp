// The window half of the platform layer in a web page: the "window" is the
// page's canvas, SDL2 reads its events (keyboard, mouse, focus), and the GL
// context is a WebGL 2 context made on the canvas directly, so its form is
// ours to choose: no alpha (the page does not show through), a depth
// buffer, no multisampling (the pictures match the desktop's pixel for
// pixel). The browser shows what a frame drew once the frame hands control
// back; there is no display mode to switch (the page letterboxes the canvas
// and goes fullscreen itself).
#include "platform/platform_window.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include "platform/message_box.h"
#include "platform/sdl_window.h"

// The GL 1.1 layer (src/gl11), which the web build always draws through,
// answers for the GL entry points beyond 1.1 itself.
extern "C" void* zelvane_gl11_proc_address(const char* name);

namespace platform {

namespace {

constexpr char kCanvas[] = "#canvas";

PixelFormatRequest gRequest;
// The context's handle; GlContext* is the handle itself, never a pointer.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gContext = 0;

PlatformWindow* Wrap(SDL_Window* window) { return reinterpret_cast<PlatformWindow*>(window); }

// SDL's reason for the call that just failed.
Result SdlFailure() {
    const char* error = SDL_GetError();
    return Result::Because(error && *error ? error : "no reason given");
}

const char* WebGlResultText(EMSCRIPTEN_RESULT result) {
    switch (result) {
        case EMSCRIPTEN_RESULT_NOT_SUPPORTED: return "WebGL 2 is not supported by this browser";
        case EMSCRIPTEN_RESULT_UNKNOWN_TARGET: return "the page has no canvas";
        case EMSCRIPTEN_RESULT_INVALID_TARGET: return "the canvas cannot draw with WebGL";
        default: return "WebGL 2 is not available (the browser may have it turned off)";
    }
}

}  // namespace

SDL_Window* SdlWindowOf(PlatformWindow* window) { return reinterpret_cast<SDL_Window*>(window); }

Result RegisterWindowClass() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? Result() : SdlFailure(); }

void UnregisterWindowClass() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

void ShowSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

Result RequestPixelFormat(const PixelFormatRequest& request) {
    gRequest = request;
    return Result();
}

Outcome<PlatformWindow*> CreatePopupWindow(const char* caption, int width, int height, WindowMode) {
    // The canvas at the show's size; the page's style scales it to fit.
    // SDL sets the page's title from the caption.
    std::string title = Cp1254ToUtf8(caption);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), 0, 0, width, height, SDL_WINDOW_SHOWN);
    if (!window) return SdlFailure();
    return Wrap(window);
}

void DestroyWindow(PlatformWindow* window) {
    if (window) SDL_DestroyWindow(SdlWindowOf(window));
}

// The page plays letterboxed and goes fullscreen on its own button: no
// display mode to switch.
Result SwitchDisplayMode(PlatformWindow*, int, int, int) { return Result(); }
Result RestoreDisplayMode(PlatformWindow*) { return Result(); }

Result GlLibraryLoaded() { return Result(); }

Outcome<GlContext*> CreateGlContext(PlatformWindow*) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = gRequest.depthBits > 0 ? EM_TRUE : EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attributes.failIfMajorPerformanceCaveat = EM_FALSE;
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.enableExtensionsByDefault = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) return Result::Because(WebGlResultText(static_cast<EMSCRIPTEN_RESULT>(context)));
    gContext = context;
    return reinterpret_cast<GlContext*>(static_cast<intptr_t>(context));
}

Result MakeCurrent(PlatformWindow*, GlContext* context) {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle =
        static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context));
    const EMSCRIPTEN_RESULT result = emscripten_webgl_make_context_current(handle);
    if (result != EMSCRIPTEN_RESULT_SUCCESS) return Result::Because("the WebGL context could not be made current");
    return Result();
}

Result DeleteGlContext(GlContext* context) {
    if (!context) return Result::Because("no context to delete");
    emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context)));
    if (gContext == static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context))) gContext = 0;
    return Result();
}

bool PixelFormatSatisfied(const PixelFormatRequest& request) {
    if (!gContext) return false;
    EmscriptenWebGLContextAttributes attributes;
    if (emscripten_webgl_get_context_attributes(gContext, &attributes) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    return request.depthBits == 0 || attributes.depth;
}

void ShowAndFocus(PlatformWindow*) {}

// The browser shows the canvas once the frame hands control back.
void SwapBuffers(PlatformWindow*) {}

bool HasInputFocus(PlatformWindow* window) {
    return window && (SDL_GetWindowFlags(SdlWindowOf(window)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void DrawableSize(PlatformWindow* window, int* width, int* height) {
    SDL_GetWindowSize(SdlWindowOf(window), width, height);
}

bool PollWindowEvent(WindowEvent* event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    event->type = WindowEvent::kOther;
    event->width = event->height = 0;
    if (e.type == SDL_QUIT) {
        event->type = WindowEvent::kQuit;
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
        event->type = WindowEvent::kClose;
    }
    // The canvas keeps the show's size whatever the page's size: its size
    // events change nothing.
    return true;
}

void PostQuit() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void UseOffscreenVideo() {}

void* GlProcAddress(const char* name) { return zelvane_gl11_proc_address(name); }

std::string DisplayName() { return "the page's canvas"; }

bool DisplayAvailable() { return true; }

}  // namespace platform
