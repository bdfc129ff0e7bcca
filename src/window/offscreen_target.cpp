/*
 * Draws a picture into renderbuffers of its own size and later shows it in the window. Create
 * loads the GL entry points into a table shared by the whole file, then builds a colour and depth
 * framebuffer, plus a plain colour one when multisampling. Drawing stays on the first;
 * ResolveForReading copies a rectangle into the second and leaves reads there. Present scales the
 * picture onto framebuffer 0 and leaves that bound for drawing, so Rebind must follow before the
 * next frame is drawn.
 */
#include "window/offscreen_target.h"

#include <GL/glext.h>

#include "platform/platform_window.h"

namespace {

struct FramebufferApi {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    template <typename T>
    static void Get(T* out, const char* name) {
        *out = reinterpret_cast<T>(platform::GlProcAddress(name));
    }
    // Succeeds only if every entry point was found, so the code after it calls them without
    // checking each one.
    bool Load() {
        Get(&genFramebuffers, "glGenFramebuffers");
        Get(&deleteFramebuffers, "glDeleteFramebuffers");
        Get(&bindFramebuffer, "glBindFramebuffer");
        Get(&genRenderbuffers, "glGenRenderbuffers");
        Get(&deleteRenderbuffers, "glDeleteRenderbuffers");
        Get(&bindRenderbuffer, "glBindRenderbuffer");
        Get(&renderbufferStorage, "glRenderbufferStorage");
        Get(&renderbufferStorageMultisample, "glRenderbufferStorageMultisample");
        Get(&framebufferRenderbuffer, "glFramebufferRenderbuffer");
        Get(&checkFramebufferStatus, "glCheckFramebufferStatus");
        Get(&blitFramebuffer, "glBlitFramebuffer");
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
               bindRenderbuffer && renderbufferStorage && renderbufferStorageMultisample && framebufferRenderbuffer &&
               checkFramebufferStatus && blitFramebuffer;
    }
};

// Filled by Create. The public methods test framebuffer_ or resolved_ before calling through it,
// and a nonzero name there means Load succeeded.
FramebufferApi gl;

// Storage for the bound renderbuffer, multisampled or not.
void Storage(GLenum format, int width, int height, int samples) {
    if (samples > 1) gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else gl.renderbufferStorage(GL_RENDERBUFFER, format, width, height);
}

}  // namespace

OffscreenTarget::~OffscreenTarget() = default;  // the context (and its objects) go with the window

// Works on a half-built target too, since GL ignores the name 0 when deleting. Zeroing the names
// makes active() false again.
void OffscreenTarget::Release() {
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint framebuffers[2] = {framebuffer_, resolved_};
    const GLuint renderbuffers[3] = {colour_, depth_, resolvedColour_};
    gl.deleteFramebuffers(2, framebuffers);
    gl.deleteRenderbuffers(3, renderbuffers);
    framebuffer_ = resolved_ = colour_ = depth_ = resolvedColour_ = 0;
}

platform::Result OffscreenTarget::Create(int width, int height, int samples) {
    if (!gl.Load()) return platform::Result::Because("framebuffer objects are unavailable (OpenGL 3.0 is needed)");
    width_ = width;
    height_ = height;
    // 0 and 1 both become 0, so samples_ also tells whether a resolve buffer is needed; 4 stays 4.
    samples_ = samples > 1 ? samples : 0;
    // Drains errors left by earlier calls, so that the out-of-memory test below concerns this
    // target's storage.
    while (glGetError() != GL_NO_ERROR) {
    }
    gl.genRenderbuffers(1, &colour_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, colour_);
    Storage(GL_RGBA8, width, height, samples_);
    gl.genRenderbuffers(1, &depth_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, depth_);
    Storage(GL_DEPTH_COMPONENT24, width, height, samples_);
    gl.genFramebuffers(1, &framebuffer_);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The resolve buffer has the same size and colour format as the multisampled one, and no depth
    // because only colour is copied into it.
    if (complete && samples_) {
        gl.genRenderbuffers(1, &resolvedColour_);
        gl.bindRenderbuffer(GL_RENDERBUFFER, resolvedColour_);
        Storage(GL_RGBA8, width, height, 0);
        gl.genFramebuffers(1, &resolved_);
        gl.bindFramebuffer(GL_FRAMEBUFFER, resolved_);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColour_);
        complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The read buffer choice belongs to the bound framebuffer, so it is set before resolved_
        // is unbound.
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    }
    if (!complete || glGetError() == GL_OUT_OF_MEMORY) {
        Release();
        return platform::Result::Because("the GL cannot hold a picture of that size");
    }
    // The framebuffer's own buffer state: draw and read its colour.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // New renderbuffer storage has undefined contents, so the picture starts as opaque black.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return platform::Result();
}

void OffscreenTarget::ResolveForReading(GLint x, GLint y, GLsizei w, GLsizei h) {
    if (!resolved_) return;
    if (w <= 0 || h <= 0) {
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        return;
    }
    // The scissor test clips blits as well as drawing, and would cut the copied rectangle.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_);
    gl.blitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Drawing returns to the multisampled buffer while reads stay on the resolved one, where only
    // the rectangle just copied is up to date.
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, resolved_);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

void OffscreenTarget::Present(int windowWidth, int windowHeight) {
    if (!framebuffer_) return;
    // The largest area of the picture's aspect, centred.
    int w = windowWidth;
    // For a 1024 x 768 picture in a 1920 x 1080 window, h is first 1440, too tall, so h becomes
    // 1080 and w 1440, with x = 240 and y = 0. The 64-bit product avoids overflow.
    int h = static_cast<int>(static_cast<long long>(windowWidth) * height_ / width_);
    if (h > windowHeight) {
        h = windowHeight;
        w = static_cast<int>(static_cast<long long>(windowHeight) * width_ / height_);
    }
    const int x = (windowWidth - w) / 2;
    const int y = (windowHeight - h) / 2;

    // A multisampled picture is resolved first: a scaled blit can't resolve.
    if (resolved_) ResolveForReading(0, 0, width_, height_);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Kept in a member because Rebind restores it after the swap; the clear colour and scissor
    // test are restored before this method returns.
    glGetIntegerv(GL_VIEWPORT, savedViewport_);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Clears the whole window, which leaves the bars black around the blit.
    glClear(GL_COLOR_BUFFER_BIT);
    // At equal size the pixels are copied exactly; otherwise they are blended by linear filtering.
    const bool sameSize = w == width_ && h == height_;
    gl.blitFramebuffer(0, 0, width_, height_, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                       sameSize ? GL_NEAREST : GL_LINEAR);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

void OffscreenTarget::Rebind() {
    if (!framebuffer_) return;
    // Binds for both drawing and reading, so reads leave the resolved buffer too.
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
}
