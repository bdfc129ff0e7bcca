// zelvane_gl11: OpenGL 1.1 and GLU, as the show calls them, over OpenGL ES
// 3.0 (natively, through EGL) or WebGL 2 (through emscripten).
//
// The library defines the gl* and glu* functions the show's code calls
// (<GL/gl.h> and <GL/glu.h> are still the headers it includes) with their
// GL 1.1 meaning: immediate mode, display lists, client arrays, the matrix
// stacks, one light with colour material, sphere-map texture generation,
// texture environment modulate, blending, depth, luminance screen copies,
// read-backs, the framebuffer objects of the off-screen target, and
// gluPerspective, gluLookAt and gluBuild2DMipmaps. It links in place of
// the desktop GL and GLU (the zelvane_real_gl target); README.md in this
// folder says what the context must be and how to link it.
//
// When the real entry points are found: on the first gl* call that needs
// the real GL, and only once a context is current. Calls before that do
// nothing (glGenLists gives 0, as a GL without a context does), so no
// set-up call is needed: make the context current, then draw. Natively a
// context that replaces the first one (a new window in a test) is noticed
// at its first clear and the layer starts afresh in it.
#pragma once

extern "C" {
// The layer's own entry point for a GL function beyond GL 1.1 (the
// framebuffer-object calls the off-screen target looks up by name), or
// null. The window's GlProcAddress answers with it when the layer is built in.
void* zelvane_gl11_proc_address(const char* name);
}
