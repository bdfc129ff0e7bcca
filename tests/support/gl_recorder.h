// A recording stand-in for OpenGL 1.1 and GLU, for tests that check what a
// frame draws without a window or a GPU.
//
// How it works
// ------------
// gl_recorder.cpp defines the GL and GLU entry points the show calls
// (glBegin, glVertex3f, glTranslatef, glEnable, glBlendFunc, glBindTexture,
// glViewport, glClear, glLightfv, glTexGenf, glCopyTexImage2D, gluPerspective,
// gluLookAt, ...; the full list is at the end of this header). The CMake
// target `zelvane_gl_recorder` is an OBJECT library, so its definitions end
// up inside the test executable itself and win over libGL's for every call
// our code makes. Link it BEFORE `zelvane_real_gl`:
//
//     zelvane_test(my_test SOURCES my_test.cpp
//                  LIBS zelvane_scene zelvane_gl_recorder zelvane_real_gl)
//
// Any GL function the recorder does not define falls through to Mesa's
// libGL, which does nothing while no context is current (the recorder tests
// check this).
//
// Every recorded call is appended, in order, to Calls() with its name and its
// arguments as doubles (enums and names as their integer values; a pointer
// argument contributes the values it points at: 4 for colour and position
// vectors, 3 for spot directions, 1 for scalar parameters, 16 for matrices).
//
// The recorder also keeps a model of the GL state those calls build (enable
// flags, the bound 2D texture, blend function, current colour/normal/texture
// coordinate, viewport, polygon modes, line width, clear colour, light 0 and
// front material diffuse, texture-generation modes, matrix stacks for
// modelview and projection, read buffer). Each glBegin/glEnd pair becomes a
// Primitive holding its vertices (with the attributes current at each
// vertex) and a snapshot of the state at glBegin, so a test can ask "which
// quads did this frame draw, where, and with which texture and blending".
//
// The model follows OpenGL's rules where the show depends on them: glRotate
// normalises its axis and treats an axis of (near) zero length as no
// rotation; glVertex2 sets z 0; glColor3 sets alpha 1; matrix calls act on the
// stack chosen by glMatrixMode; popping an empty stack is ignored (and
// counted in StackErrors()). glGet* answers from the model for the matrices,
// the viewport, the current colour, the clear colour, the 2D binding, the
// blend factors, the line width, the stack depths and the read buffer (other
// queries get 0 in their first slot); glIsEnabled answers from the model;
// glReadPixels fills the buffer with black; glGenTextures hands out increasing
// names from 1 after each Reset().
//
// Display lists and vertex arrays
// -------------------------------
// glNewList .. glEndList compiles: the calls in between are logged (marked
// with Call::compiledInto) and kept in the list. With GL_COMPILE nothing they
// do stays: the state, the primitives and the matrix stacks are as before
// glNewList. glCallList then makes the list's calls again, in place of
// itself: the log and the state model see exactly the calls an immediate-mode
// draw would have made, each marked with Call::via = "glCallList N". A
// glCallList of a list the recorder never compiled is logged as itself.
// Lists outlive Reset() (as a context's lists outlive any state change) and
// glGenLists never hands out a name twice. glCallLists (the font's text) is
// logged as itself with its list names and does not replay.
//
// Client-side arrays (glVertexPointer, glNormalPointer, glColorPointer,
// glTexCoordPointer, glEnable/DisableClientState) are modelled but not
// logged; glDrawArrays and glDrawElements are logged as what they draw:
// glBegin(mode), then for each element the enabled attributes in the order
// colour, texture coordinate, normal, position (glColor3f/4f/3ub/4ub,
// glTexCoord2f, glNormal3f, glVertex2f/3f), then glEnd, each marked with
// Call::via = "glDrawArrays" / "glDrawElements". Inside a list being
// compiled, those calls are what the list keeps.
//
// Usage
// -----
//     glrec::Reset();                       // GL's initial state, empty log
//     ... set up the base state, then glrec::ClearLog() to keep the state
//         but forget the calls ...
//     scene.Render(window, 9805.0f, space);
//     for (const glrec::Primitive& p : glrec::Primitives()) ...
//     EXPECT_EQ(glrec::Count("glCopyTexImage2D"), 1u);
//
// Not thread-safe; tests use it from one thread.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace glrec {

// Column-major 4x4 matrix, as OpenGL stores it.
struct Matrix {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix Identity() { return Matrix(); }
    Matrix operator*(const Matrix& right) const;
    // Transforms the point (x, y, z, 1); the result is divided by w.
    std::array<double, 3> Point(double x, double y, double z) const;
    // Transforms the direction (x, y, z, 0).
    std::array<double, 3> Direction(double x, double y, double z) const;
    bool Near(const Matrix& other, double tolerance) const;
};

struct Call {
    std::string name;
    std::vector<double> args;
    int primitive = -1;  // for glBegin and glEnd: index into Primitives()
    // A call made by a display list being called ("glCallList 3") or by an
    // array draw ("glDrawArrays", "glDrawElements"); empty for a direct call.
    std::string via;
    GLuint compiledInto = 0;  // the display list this call was compiled into, or 0
};

struct State {
    std::map<GLenum, bool> enabled;  // only caps that were touched; see IsEnabled
    bool IsEnabled(GLenum cap) const;

    GLuint texture2D = 0;  // binding of GL_TEXTURE_2D
    GLenum blendSrc = GL_ONE;
    GLenum blendDst = GL_ZERO;
    std::array<float, 4> color{1, 1, 1, 1};
    std::array<float, 3> normal{0, 0, 1};
    std::array<float, 4> texCoord{0, 0, 0, 1};
    std::array<int, 4> viewport{0, 0, 0, 0};
    GLenum polygonModeFront = GL_FILL;
    GLenum polygonModeBack = GL_FILL;
    float lineWidth = 1.0f;
    std::array<float, 4> clearColor{0, 0, 0, 0};
    double clearDepth = 1.0;
    std::array<float, 4> lightDiffuse{1, 1, 1, 1};     // light 0
    std::array<float, 4> materialDiffuse{0.8f, 0.8f, 0.8f, 1};  // front faces
    GLenum texGenModeS = GL_EYE_LINEAR;
    GLenum texGenModeT = GL_EYE_LINEAR;
    GLenum matrixMode = GL_MODELVIEW;
    GLenum readBuffer = GL_BACK;
    GLenum frontFace = GL_CCW;
    GLenum depthFunc = GL_LESS;
    bool depthMask = true;
    std::vector<Matrix> modelview{Matrix()};   // back() is the current matrix
    std::vector<Matrix> projection{Matrix()};
    std::vector<Matrix> textureMatrix{Matrix()};
    int packAlignment = 4;
    int unpackAlignment = 4;

    const Matrix& Modelview() const { return modelview.back(); }
    const Matrix& Projection() const { return projection.back(); }
    // True when sphere-map generation is on for S and T (SetSphereMap(1)).
    bool SphereMap() const;
};

struct Vertex {
    std::array<float, 4> position{0, 0, 0, 1};  // as given, in object space
    std::array<float, 3> normal{0, 0, 1};
    std::array<float, 4> texCoord{0, 0, 0, 1};
    std::array<float, 4> color{1, 1, 1, 1};
};

struct Primitive {
    GLenum mode = 0;
    std::vector<Vertex> vertices;
    State state;            // the state at glBegin (modelview included)
    size_t beginCall = 0;   // index of its glBegin in Calls()
    size_t endCall = 0;     // index of its glEnd (== beginCall while open)

    // Vertex i in eye space (the modelview at glBegin applied).
    std::array<double, 3> EyePosition(size_t i) const;
    // Eye-space centre of all vertices (e.g. the centre of a quad).
    std::array<double, 3> EyeCentre() const;
};

// Forgets every call and primitive and puts the state model back to GL's
// initial state.
void Reset();
// Forgets the calls and primitives but keeps the state.
void ClearLog();

const std::vector<Call>& Calls();
const std::vector<Primitive>& Primitives();
const State& Current();
// Number of matrix pops on an empty stack and of glBegin inside glBegin.
int StackErrors();

// Indices into Calls() of the calls with this name, in order.
std::vector<size_t> Find(const std::string& name);
size_t Count(const std::string& name);
// Index of the first call named `name` at or after `from`; Calls().size() if none.
size_t Next(const std::string& name, size_t from = 0);
// The calls from `first` to `last` (exclusive), one per line, for failure messages.
std::string Dump(size_t first = 0, size_t last = static_cast<size_t>(-1));

// Primitives with this mode (GL_QUADS, GL_TRIANGLES, ...), in order.
std::vector<const Primitive*> PrimitivesOf(GLenum mode);

}  // namespace glrec

// Entry points defined (recorded):
//   glBegin glEnd glVertex2f/2i/2d/3f/3fv/3d glNormal3f/3fv glTexCoord2f/2fv
//   glColor3f/3fv/4f/4fv/3ub/4ub glPushMatrix glPopMatrix glLoadIdentity
//   glMatrixMode glTranslatef/d glRotatef/d glScalef/d glMultMatrixf/d
//   glLoadMatrixf/d glOrtho glFrustum glEnable glDisable glIsEnabled
//   glBlendFunc glBindTexture glGenTextures glDeleteTextures glTexImage2D
//   glTexSubImage2D glTexParameteri/f glTexEnvi/f glTexGenf/i/fv
//   glCopyTexImage2D glCopyTexSubImage2D glPixelStorei glViewport glClear
//   glClearColor glClearDepth glLightfv/f/i glMaterialfv/f/i glLightModelfv/i
//   glColorMaterial glPolygonMode glLineWidth glPointSize glShadeModel
//   glDepthFunc glDepthMask glHint glFrontFace glCullFace glReadBuffer
//   glDrawBuffer glReadPixels glFlush glFinish glGetError glGetIntegerv
//   glGetFloatv glGetDoublev glGetBooleanv glGenLists glNewList glEndList
//   glDeleteLists glIsList glCallList glCallLists glListBase glRasterPos2f/2i
//   glDrawArrays glDrawElements (and the client-array calls, not logged)
//   glAlphaFunc glScissor
//   gluPerspective gluLookAt gluOrtho2D gluBuild2DMipmaps
