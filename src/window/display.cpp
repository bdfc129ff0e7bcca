/*
 * Opens the window and GL context the pictures are drawn in, sets the fixed GL state, and ends a
 * frame with a wait and a swap. Create works in a fixed order: names, window class, window,
 * display mode, canvas, context, size check, off-screen target. Later steps read what earlier ones
 * stored in the members, above all mode, samples and the target size. A failing step returns its
 * Result at once and leaves what was already made in place, so Destroy is what releases it.
 */
#include "window/display.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/platform_window.h"

namespace {

// The one line of a window that did not open: which display, and why.
platform::Result WindowFailure(const std::string& reason) {
    return platform::Result::Fail(platform::DisplayName(), "cannot open the show's window: " + reason);
}

// A picture this GL can't draw: said in one line, and a bad request.
platform::Result BadRequest(const std::string& line) {
    platform::Result result = platform::Result::Fail(std::string(), line);
    result.badRequest = true;
    return result;
}

// Copies at most 149 characters and ends the buffer itself, because strncpy writes no terminator
// when the source fills the space. The source must not be null; Create checks both names first.
void CopyName(char (&dst)[150], const char* src) {
    std::strncpy(dst, src, sizeof dst - 1);
    dst[sizeof dst - 1] = '\0';
}

// The pixel format the show asks for. Drawing without a visible window
// needs no second buffer (an off-screen surface may have none).
platform::PixelFormatRequest PixelFormat(int depthBits, int colourBits, platform::WindowMode mode) {
    platform::PixelFormatRequest request;
    request.colourBits = colourBits;
    request.depthBits = depthBits;
    request.doubleBuffer = mode != platform::WindowMode::Offscreen;
    return request;
}

// Zero and negative values both take the fallback, so a width of -5 opens 1024 wide.
int OrDefault(int value, int fallback) { return value > 0 ? value : fallback; }

}  // namespace

Display::Display() {
    // The timer reset itself on construction.
}

// The window and the context are raw pointers that nothing frees here; Destroy has to be called
// for that.
Display::~Display() = default;

platform::Result Display::Create(const DisplayDescription& description) {
    mode = description.mode;
    samples = description.samples;
    targetWidth = description.pictureWidth;
    targetHeight = description.pictureHeight;
    const int w = OrDefault(description.width, 1024);
    const int h = OrDefault(description.height, 768);
    const int bits = OrDefault(description.bits, 32);
    const char* captionText = description.caption;
    const char* classNameText = description.className;
    if (!classNameText) {
        return Fail("Pencere sinifi girilmemis.", "no window class");
    }
    CopyName(className, classNameText);
    if (!captionText) {
        return Fail("Pencere adi girilmemis.", "no caption");
    }
    CopyName(caption, captionText);
    width = w;
    height = h;

    const platform::Result video = platform::RegisterWindowClass();
    if (!video) return Fail("Pencere Kayit edilemedi.", "the video system did not start (" + video.reason + ")");
    classRegistered_ = true;
    platform::ShowSystemCursor(false);

    // X picks the window's visual when the window is made, so the pixel
    // format is asked for before that as well as when the context is made.
    // A refusal here is the context's to tell: it asks again, and says so.
    visualRequest_ = platform::RequestPixelFormat(PixelFormat(24, bits, mode));
    const platform::Outcome<platform::PlatformWindow*> made = platform::CreatePopupWindow(caption, width, height, mode);
    if (!made) return Fail("Pencere olu\xFEturulamadi.", "the window could not be made (" + made.result.reason + ")");
    window = made.value;

    if (mode == platform::WindowMode::Fullscreen) {
        const platform::Result switched = platform::SwitchDisplayMode(window, width, height, bits);
        if (!switched) {
            platform::ShowBoxOnly("Hata", "Tam Ekran acilamiyor program kapatilacak!", nullptr);
            return WindowFailure(switched.reason +
                                 "; --fit plays fullscreen at the display's own resolution, --windowed in a window");
        }
    }

    // The picture's target: the window itself, the desktop for --fit, or
    // the size asked for when nothing is shown. The GL state set up next
    // already speaks in its pixels.
    int drawW = width, drawH = height;
    if (mode == platform::WindowMode::Fit) platform::DrawableSize(window, &drawW, &drawH);
    // Both sizes must be positive to count: 1920 x 0 falls back to the window's size, not to 1920
    // wide. In the visible modes the requested picture size is overwritten just below.
    if (mode == platform::WindowMode::Offscreen && targetWidth > 0 && targetHeight > 0) {
        drawW = targetWidth;
        drawH = targetHeight;
    }
    targetWidth = drawW;
    targetHeight = drawH;
    // The canvas has to be fitted and current before InitContext, because InitGlState sets the
    // line width and the viewport through the canvas functions.
    canvas.Fit(targetWidth, targetHeight);
    SetCurrentCanvas(&canvas);

    platform::Result context = InitContext(24, bits);
    if (!context) {
        // When SetupPixelFormat failed, the box of that step has already been up and this one
        // follows it. Returning context keeps the first, exact reason.
        ShowBoxOnly("Giris degerleri girilemedi.");
        return context;
    }
    // Asked only now because glGetIntegerv needs a current context, and before offscreen_.Create
    // so that an oversized picture is refused with the GL's limit in the message.
    platform::Result fits = TargetFits();
    if (!fits) return fits;
    if (DrawsOffscreen()) {
        const platform::Result target = offscreen_.Create(targetWidth, targetHeight, samples);
        if (!target) {
            char line[200];
            std::snprintf(line, sizeof line, "cannot draw a %d x %d picture%s: %s", targetWidth, targetHeight,
                          samples > 1 ? " with multisampling" : "", target.reason.c_str());
            return BadRequest(line);
        }
        // GL doesn't read pixels straight from a multisampled framebuffer, so the canvas gets a
        // function that has the picture resolved first.
        if (samples > 1) canvas.SetResolver(&Display::ResolveForReading, this);
    }

    platform::ShowAndFocus(window);
    return platform::Result();
}

// Takes the smallest limit that applies and holds both sides of the picture against it. With
// viewports up to 16384 and renderbuffers up to 8192, a picture 10000 wide passes that test in a
// plain window but not off screen. The limits start at 0, so a query that writes nothing ends in a
// refusal.
platform::Result Display::TargetFits() {
    GLint maxViewport[2] = {0, 0};
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    GLint largest = std::min<GLint>(maxViewport[0], maxViewport[1]);
    if (DrawsOffscreen()) {
        GLint maxRenderbuffer = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
        largest = std::min(largest, maxRenderbuffer);
    }
    // Screen copies go into textures of the scaled size as well.
    const bool fits = targetWidth <= largest && targetHeight <= largest && canvas.Pixels(512) <= maxTexture;
    GLint maxSamples = 0;
    // maxSamples stays 0 when multisampling is off, which is why the test below also asks for
    // samples > 1: a count of 1 would otherwise exceed 0 and be refused.
    if (samples > 1) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    char line[200];
    if (!fits) {
        std::snprintf(line, sizeof line, "cannot draw a %d x %d picture: this GL draws at most %d x %d", targetWidth,
                      targetHeight, largest, largest);
    } else if (samples > maxSamples && samples > 1) {
        std::snprintf(line, sizeof line, "cannot draw with %d samples a pixel: this GL offers at most %d", samples,
                      maxSamples);
    } else {
        return platform::Result();
    }
    return BadRequest(line);
}

void Display::ResolveForReading(void* self, const Canvas::Rect& target) {
    static_cast<Display*>(self)->offscreen_.ResolveForReading(target.x, target.y, target.w, target.h);
}

platform::Result Display::InitContext(int depthBits, int colourBits) {
    platform::Result format = SetupPixelFormat(depthBits, colourBits);
    if (!format) return format;
    if (!InitGlState()) return WindowFailure("the GL could not be set up");
    return format;
}

platform::Result Display::SetupPixelFormat(int depthBits, int colourBits) {
    const platform::PixelFormatRequest request = PixelFormat(depthBits, colourBits, mode);
    if (!window) {
        return Fail("OpenGL hatasi Opengl Context aygiti olusuturulamadi.", "no window for the GL context");
    }
    const platform::Result library = platform::GlLibraryLoaded();
    if (!library) return Fail("Suitable PikselFormat bulunamadi!", "no OpenGL library (" + library.reason + ")");
    // The window's own request, made before it, counts as well.
    platform::Result requested = platform::RequestPixelFormat(request);
    // A refusal from before the window was made counts only if this second request passed;
    // otherwise the newer reason is the one reported.
    if (requested && !visualRequest_) requested = visualRequest_;
    if (!requested) return Fail("PikselFormat ayarlanamadi!", "the pixel format was refused (" + requested.reason + ")");
    const platform::Outcome<platform::GlContext*> context = platform::CreateGlContext(window);
    if (!context) return Fail("OpenGL rendering context olusturulamadi!", "no OpenGL context (" + context.result.reason + ")");
    // Kept in the member before it is made current, so that Destroy can delete it even if a later
    // step fails.
    renderContext = context.value;
    const platform::Result current = platform::MakeCurrent(window, renderContext);
    if (!current) {
        return Fail("OpenGL rendering context aktif hale getirilemedi.",
                    "the OpenGL context could not be made current (" + current.reason + ")");
    }
    if (!platform::PixelFormatSatisfied(request)) {
        return Fail("PikselFormat ayarlanamadi!", "the display offers no double-buffered RGBA format with a 24-bit depth buffer");
    }
    return platform::Result();
}

bool Display::InitGlState() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glShadeModel(GL_SMOOTH);
    // Equal depths pass, so a surface drawn again at the same depth replaces the first instead of
    // vanishing.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_NORMALIZE);
    canvas::LineWidth(2.0f);
    glFrontFace(GL_CW);
    glPolygonMode(GL_FRONT, GL_FILL);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    ResetPerspective();
    return true;
}

void Display::ResetPerspective() {
    Perspective(kLetterbox.x, kLetterbox.y, kLetterbox.w, kLetterbox.h, 5000.0);
}

// Differs from ResetPerspective in the far plane, 2500 instead of 5000, as well as in the
// viewport. The casts drop fractions, so 99.9 becomes 99.
void Display::SetViewportPerspective(float x, float y, float w, float h) {
    Perspective(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                2500.0);
}

// The viewport, then a 45-degree projection at the window's aspect with the
// near plane at 10, and a fresh model-view matrix.
void Display::Perspective(GLint x, GLint y, GLsizei w, GLsizei h, double farPlane) {
    // Avoids a division by zero in the aspect. The aspect comes from the window and not from the
    // viewport passed in: 1024 x 768 gives 1.33 whatever w and h are.
    if (height == 0) height = 1;
    canvas::Viewport(x, y, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<GLfloat>(width) / static_cast<GLfloat>(height), 10.0, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Without clearColour the colours already in the buffer stay and only depth starts afresh. glClear
// obeys the depth mask, so depth writes must be on, and glLoadIdentity expects the model-view
// matrix to be selected, as Perspective leaves it.
void Display::BeginFrame(bool clearColour) {
    glClear(clearColour ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

void Display::EndFrame() {
    FinishFrame();
    Present();
}

void Display::FinishFrame() {
    glFlush();
    const int64_t finishStart = platform::CounterNow();
    glFinish();
    finishTicks += platform::CounterNow() - finishStart;
}

void Display::Present() {
    // Off-screen frames skip the swap but still reach the timer, so their rate is counted too.
    if (window && mode != platform::WindowMode::Offscreen) {
        if (DrawsOffscreen()) {
            int w = 0, h = 0;
            platform::DrawableSize(window, &w, &h);
            // A multisampled window is drawn into offscreen_, so its picture has to be passed on
            // at the window's current pixel size before the swap.
            offscreen_.Present(w, h);
        }
        platform::SwapBuffers(window);
        if (DrawsOffscreen()) offscreen_.Rebind();
    }
    timer.Tick();
}


void Display::ShowMessage(const char* text) { platform::ShowWarningBox(caption, text, window); }

void Display::ShowBoxOnly(const char* text) { platform::ShowBoxOnly(caption, text, window); }

platform::Result Display::Fail(const char* boxText, const std::string& reason) {
    ShowBoxOnly(boxText);
    return WindowFailure(reason);
}

// Can follow a Create that stopped halfway, since the context, window and class are each released
// only if present. Pointers are cleared on the way, so a second call does not free them twice.
void Display::Destroy() {
    // No box for this step: destroying the window below brings the desktop's
    // mode back as well, so a failure here loses nothing.
    platform::RestoreDisplayMode(window);
    platform::ShowSystemCursor(true);
    if (renderContext) {
        // The context is released before it is deleted, and both come before the window goes,
        // because the message boxes still name it as their owner. A failure is shown, but the
        // teardown goes on.
        if (!platform::MakeCurrent(window, nullptr)) ShowMessage("DC ve RC kaldirilamadi!");
        if (!platform::DeleteGlContext(renderContext)) ShowMessage("RC context kaldirilamadi!");
        renderContext = nullptr;
    }
    if (window) {
        platform::DestroyWindow(window);
        window = nullptr;
    }
    SetCurrentCanvas(nullptr);
    if (classRegistered_) {
        platform::UnregisterWindowClass();
        classRegistered_ = false;
    }
}

