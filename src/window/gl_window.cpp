/*
 * Opens a window with a GL context and fixed lighting, and offers the drawing helpers used on top:
 * 3D and 2D projections, textured quads, render textures and sphere mapping. Create reads mode,
 * samples and the target size from members, so they must be set before it. On failure it returns
 * false and either the first reason is in failure_ or sizeRefused is set; what was already made
 * stays for Destroy. A frame runs from BeginFrame to EndFrame, which waits for the GL, calls the
 * hook and swaps.
 */
#include "window/gl_window.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bmp_reader.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/platform_window.h"
#include "window/texture_upload.h"

namespace {

// The letterboxed band the 3D picture fills: 100 rows above and below.
constexpr GLint kBandX = 0;
constexpr GLint kBandY = 100;
constexpr GLsizei kBandWidth = 1024;
constexpr GLsizei kBandHeight = 568;

void CopyName(char (&dst)[150], const char* src) {
    std::strncpy(dst, src, sizeof dst - 1);
    dst[sizeof dst - 1] = '\0';
}

// The pixel format the show asks for, built once and kept. Drawing off
// screen needs no second buffer (an off-screen surface may have none).
const platform::PixelFormatRequest& PixelFormat(int depthBits, int colourBits, bool doubleBuffer = true) {
    // The first call settles the request for the life of the process, and later calls get it back
    // whatever they pass. Create calls before SetupPixelFormat does, so its choice of doubleBuffer
    // holds there too.
    static platform::PixelFormatRequest request = [&] {
        platform::PixelFormatRequest r;
        r.colourBits = colourBits;
        r.depthBits = depthBits;
        r.doubleBuffer = doubleBuffer;
        return r;
    }();
    return request;
}

}  // namespace

GlWindow::GlWindow() {
    // The timer reset itself on construction; the input manager has no devices yet.
}

GlWindow::~GlWindow() = default;

bool GlWindow::Create(int w, int h, int bits, const char* captionText, const char* classNameText) {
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

    if (!platform::RegisterWindowClass()) {
        return Fail("Pencere Kayit edilemedi.", "the video system did not start (" + platform::LastWindowError() + ")");
    }
    classRegistered_ = true;
    platform::ShowSystemCursor(false);

    // X picks the window's visual when the window is made, so the pixel
    // format is asked for before that as well as when the context is made.
    platform::RequestPixelFormat(PixelFormat(24, bits, mode != platform::WindowMode::Offscreen));
    window = platform::CreatePopupWindow(caption, width, height, mode);
    if (!window) {
        return Fail("Pencere olu\xFEturulamadi.", "the window could not be made (" + platform::LastWindowError() + ")");
    }

    std::string modeFailure;
    if (mode == platform::WindowMode::Fullscreen &&
        !platform::SwitchDisplayMode(window, width, height, bits, &modeFailure)) {
        // Not through Fail, because this box has another title and no owner window; the rule that
        // the first reason wins is kept by hand.
        platform::ShowBoxOnly("Hata", "Tam Ekran acilamiyor program kapatilacak!", nullptr);
        modeFailure += "; --fit plays fullscreen at the display's own resolution, --windowed in a window";
        if (failure_.empty()) failure_ = modeFailure;
        return false;
    }

    // The picture's target: the window itself, the desktop for --fit, or
    // the size asked for when nothing is shown. The GL state set up next
    // already speaks in its pixels.
    int drawW = width, drawH = height;
    if (mode == platform::WindowMode::Fit) platform::DrawableSize(window, &drawW, &drawH);
    if (mode == platform::WindowMode::Offscreen && targetWidth > 0 && targetHeight > 0) {
        drawW = targetWidth;
        drawH = targetHeight;
    }
    targetWidth = drawW;
    targetHeight = drawH;
    canvas.Fit(targetWidth, targetHeight);
    SetCurrentCanvas(&canvas);

    if (!InitContext(24, bits)) {
        // When SetupPixelFormat failed, its own box and reason came first, so this adds a second
        // box while failure_ keeps the earlier text.
        return Fail("Giris degerleri girilemedi.", "the GL could not be set up");
    }
    if (!TargetFits()) return false;
    if (DrawsOffscreen()) {
        std::string why;
        if (!offscreen_.Create(targetWidth, targetHeight, samples, &why)) {
            char line[200];
            std::snprintf(line, sizeof line, "cannot draw a %d x %d picture%s: %s", targetWidth, targetHeight,
                          samples > 1 ? " with multisampling" : "", why.c_str());
            platform::ReportLine(line);
            // This flag tells the case apart from other failures: no box appears and failure_
            // stays as it was.
            sizeRefused = true;
            return false;
        }
        if (samples > 1) canvas.SetResolver(&GlWindow::ResolveForReading, this);
    }

    platform::ShowAndFocus(window);
    return true;
}

// Needs a current context, so Create calls it after InitContext. Both sides are held against the
// smallest limit: viewport limits of 16384 x 8192 give 8192, and a renderbuffer limit of 4096
// lowers that to 4096 when drawing off screen.
bool GlWindow::TargetFits() {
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
    if (samples > 1) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    char line[200];
    if (!fits) {
        std::snprintf(line, sizeof line, "cannot draw a %d x %d picture: this GL draws at most %d x %d", targetWidth,
                      targetHeight, largest, largest);
    } else if (samples > maxSamples && samples > 1) {
        std::snprintf(line, sizeof line, "cannot draw with %d samples a pixel: this GL offers at most %d", samples,
                      maxSamples);
    } else {
        return true;
    }
    platform::ReportLine(line);
    sizeRefused = true;
    return false;
}

void GlWindow::ResolveForReading(void* self, const Canvas::Rect& target) {
    static_cast<GlWindow*>(self)->offscreen_.ResolveForReading(target.x, target.y, target.w, target.h);
}

bool GlWindow::InitContext(int depthBits, int colourBits) {
    if (!SetupPixelFormat(depthBits, colourBits)) return false;
    return InitGlState();
}

bool GlWindow::SetupPixelFormat(int depthBits, int colourBits) {
    const platform::PixelFormatRequest& request = PixelFormat(depthBits, colourBits);
    if (!window) {
        return Fail("OpenGL hatasi Opengl Context aygiti olusuturulamadi.", "no window for the GL context");
    }
    if (!platform::GlLibraryLoaded()) {
        return Fail("Suitable PikselFormat bulunamadi!", "no OpenGL library (" + platform::LastWindowError() + ")");
    }
    if (!platform::RequestPixelFormat(request)) {
        return Fail("PikselFormat ayarlanamadi!", "the pixel format was refused (" + platform::LastWindowError() + ")");
    }
    renderContext = platform::CreateGlContext(window);
    if (!renderContext) {
        return Fail("OpenGL rendering context olusturulamadi!", "no OpenGL context (" + platform::LastWindowError() + ")");
    }
    if (!platform::MakeCurrent(window, renderContext)) {
        return Fail("OpenGL rendering context aktif hale getirilemedi.",
                    "the OpenGL context could not be made current (" + platform::LastWindowError() + ")");
    }
    if (!platform::PixelFormatSatisfied(request)) {
        return Fail("PikselFormat ayarlanamadi!", "the display offers no double-buffered RGBA format with a 24-bit depth buffer");
    }
    return true;
}

bool GlWindow::InitGlState() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glShadeModel(GL_SMOOTH);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Brings normals back to unit length after scaling, which the lighting below depends on.
    glEnable(GL_NORMALIZE);
    canvas::LineWidth(2.0f);
    // Light before material: SetupMaterial uses the diffuse colour that SetupLight stores.
    SetupLight();
    SetupMaterial();
    glFrontFace(GL_CW);
    glPolygonMode(GL_FRONT, GL_FILL);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    ResetPerspective();
    return true;
}

void GlWindow::SetupLight() {
    diffuse[0] = 0.8f;
    diffuse[1] = 0.8f;
    diffuse[2] = 0.8f;
    diffuse[3] = 1.0f;
    const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 1.0f};
    const GLfloat position[] = {0.0f, 25.0f, 0.0f, 1.0f};
    const GLfloat specular[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat spotDirection[] = {0.0f, -1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // GL transforms the position by the model-view matrix of this moment. In a new context that is
    // the identity, so the light keeps its place relative to the eye, 25 units above it, whatever
    // matrices come later.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spotDirection);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0.0f);
    // A cutoff of 180 sends light in all directions, so the spot direction has no effect; the
    // attenuation of 1, 0, 0 means no loss with distance.
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
}

void GlWindow::SetupMaterial() {
    const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 1.0f};
    const GLfloat specular[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat emission[] = {0.1f, 0.1f, 0.1f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 32.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glEnable(GL_COLOR_MATERIAL);
    // From here on the current colour drives the ambient and diffuse
    // reflectance. Some drivers (Mesa) hand the colour to the material only
    // when it changes, so a white colour would leave the 0.8 grey above in
    // place for every white surface; hand the current colour over now.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // While GL_COLOR_MATERIAL is on, the tracked reflectances follow the current colour and
    // glMaterialfv can't set them, so it is switched off for this one call.
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    glEnable(GL_COLOR_MATERIAL);
}

// Lit diffuse colour is light times material. SetupMaterial leaves GL_COLOR_MATERIAL on, and while
// it is, the material's share follows glColor and the light carries the tint.
void GlWindow::SetDiffuse(float red, float green, float blue) {
    diffuse[0] = red;
    diffuse[1] = green;
    diffuse[2] = blue;
    diffuse[3] = 1.0f;
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
}

void GlWindow::ResetPerspective() {
    Perspective(kBandX, kBandY, kBandWidth, kBandHeight, 5000.0);
}

void GlWindow::SetViewportPerspective(float x, float y, float w, float h) {
    Perspective(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                2500.0);
}

// The viewport, then a 45-degree projection at the window's aspect with the
// near plane at 10, and a fresh model-view matrix.
void GlWindow::Perspective(GLint x, GLint y, GLsizei w, GLsizei h, double farPlane) {
    if (height == 0) height = 1;
    canvas::Viewport(x, y, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<GLfloat>(width) / static_cast<GLfloat>(height), 10.0, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Call with 1 and later with 0; other values do nothing. The projection is pushed on entry and
// popped on exit, so the calls must pair up, and GL promises room for only two projection
// matrices, so nesting can overflow the stack.
void GlWindow::Set2DMode(int mode2d) {
    if (mode2d == 1) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        // One unit is one canvas pixel, with the origin at the bottom left and y upwards;
        // DrawQuad2DPartial flips its y to suit.
        glOrtho(0.0, width, 0.0, height, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        canvas::Viewport(0, 0, width, height);
        glClear(GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        // White leaves textures unchanged under GL's default modulation.
        glColor3f(1.0f, 1.0f, 1.0f);
    } else if (mode2d == 0) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        // The viewport returns to the whole window, not to the letterboxed band, and the
        // model-view matrix is not restored; a 3D caller sets what it needs.
        canvas::Viewport(0, 0, width, height);
        glColor3f(1.0f, 1.0f, 1.0f);
    }
}

void GlWindow::BeginFrame(bool clearColour) {
    glClear(clearColour ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

void GlWindow::EndFrame() {
    glFlush();
    const int64_t finishStart = platform::CounterNow();
    glFinish();
    finishTicks += platform::CounterNow() - finishStart;
    // The hook runs after glFinish and before the swap, while the finished picture can still be
    // read; after a swap the back buffer's contents are undefined. It also runs when nothing is
    // shown, and its time is not in finishTicks.
    if (beforeSwap_) beforeSwap_(beforeSwapUser_);
    if (window && mode != platform::WindowMode::Offscreen) {
        if (DrawsOffscreen()) {
            int w = 0, h = 0;
            platform::DrawableSize(window, &w, &h);
            offscreen_.Present(w, h);
        }
        platform::SwapBuffers(window);
        if (DrawsOffscreen()) offscreen_.Rebind();
    }
    timer.Tick();
}

// Holds one hook at a time; null turns it off, and user is passed back to the hook untouched.
void GlWindow::SetBeforeSwapHook(FrameHook hook, void* user) {
    beforeSwap_ = hook;
    beforeSwapUser_ = user;
}

// y goes to GL as given, with t = 1 at y and t = 0 at y + h. DrawQuad2D takes y from the top of
// the window instead.
void GlWindow::DrawQuad(GLuint texture, float x, float y, float w, float h) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPushMatrix();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x, y, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x + w, y, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x + w, y + h, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x, y + h, 0.0f);
    glEnd();
    glPopMatrix();
}

void GlWindow::DrawQuad2D(GLuint texture, float x, float y, float w, float h) {
    DrawQuad2DPartial(1.0f, 1.0f, texture, x, y, w, h);
}

void GlWindow::DrawQuad2DPartial(float shown, float full, GLuint texture, float x, float y, float w, float h) {
    // Equals shown / full, so full must not be 0. With 0.25 of 1, only t from 0 to 0.25 is drawn,
    // stretched over the whole rectangle.
    const float a = 1.0f - (full - shown) / full;
    // y counts down from the top: in a height of 768, y = 100 and h = 50 give a top of 668 and a
    // bottom of 618.
    const float top = static_cast<float>(height) - y;
    const float bottom = static_cast<float>(height) - (y + h);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPushMatrix();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, a);
    glVertex3f(x, top, 0.0f);
    glTexCoord2f(1.0f, a);
    glVertex3f(x + w, top, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x + w, bottom, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x, bottom, 0.0f);
    glEnd();
    glPopMatrix();
}

// Edges are outside: with x = 10 and w = 20, a px of 10 or 30 misses and 11 can hit. A width or
// height of 0 contains nothing.
bool GlWindow::PointInRect(float x, float y, float w, float h, float px, float py) {
    return x < px && px < x + w && y < py && py < y + h;
}


void GlWindow::ShowMessage(const char* text) { platform::ShowWarningBox(caption, text, window); }

void GlWindow::ShowBoxOnly(const char* text) { platform::ShowBoxOnly(caption, text, window); }

// Only the first reason is kept, so a caller further up can't cover the real cause. Returns false
// so that callers can return it directly.
bool GlWindow::Fail(const char* boxText, const std::string& reason) {
    ShowBoxOnly(boxText);
    if (failure_.empty()) failure_ = reason;
    return false;
}

void GlWindow::Destroy() {
    platform::RestoreDisplayMode(window);
    platform::ShowSystemCursor(true);
    // The context goes before the window, and is made not current before it is deleted. Failures
    // are shown but don't stop the teardown, and the cleared pointers keep a second call from
    // freeing anything twice.
    if (renderContext) {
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

void GlWindow::LoadBmpTexture(GLuint* textureOut, const char* fileName) {
    if (!textureOut) return;
    RgbImage* image = ReadBmpImage(fileName);
    // When no image comes back, *textureOut is left as it was.
    if (!image) return;
    UploadTexture(textureOut, *image, TextureFiltering::Linear);
    FreeRgbImage(image);
}

// The caller owns the returned name; it is not kept or deleted here.
GLuint GlWindow::CreateRenderTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    ClearRenderTexture(texture);
    return texture;
}

void GlWindow::ClearRenderTexture(GLuint texture) {
    // 512 x 512 canvas pixels: as many texels as the copies into it bring.
    const int side = canvas::TextureSide(512);
    const size_t size = static_cast<size_t>(side) * static_cast<size_t>(side) * 4;
    void* zeros = std::calloc(size, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Gives the texture new storage on each call and leaves it bound. If calloc returned null, GL
    // would still allocate the storage, but with undefined texels.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
    // Only level 0 exists, and GL's default minifying filter needs mipmaps; without this the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    std::free(zeros);
}

// Only 1 turns it on; any other value turns it off. While on, s and t are generated from the
// normals and replace those given by glTexCoord.
void GlWindow::SetSphereMap(int on) {
    if (on == 1) {
        glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}
