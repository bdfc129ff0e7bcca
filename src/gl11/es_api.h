// The real OpenGL ES 3.0 / WebGL 2 entry points the layer draws with: one
// table of function pointers, filled once. The layer's own exported names
// (glEnable, glBindTexture, ...) are the GL 1.1 ones the show calls; the
// real ones are reached only through this table, so the two never clash.
//
// Natively the table is filled from eglGetProcAddress (es_api_native.cpp),
// on the web from emscripten's emscripten_gl* functions (es_api_web.cpp).
// Both fill it on first use; see gl11.h for when that is.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace gl11 {

// X(return type, name without the gl prefix, parameter list)
#define GL11_ES_FUNCTIONS(X)                                                                                      \
    X(void, ActiveTexture, (GLenum))                                                                              \
    X(void, AttachShader, (GLuint, GLuint))                                                                       \
    X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                                                  \
    X(void, BindBuffer, (GLenum, GLuint))                                                                         \
    X(void, BindFramebuffer, (GLenum, GLuint))                                                                    \
    X(void, BindRenderbuffer, (GLenum, GLuint))                                                                   \
    X(void, BindTexture, (GLenum, GLuint))                                                                        \
    X(void, BindVertexArray, (GLuint))                                                                            \
    X(void, BlendFunc, (GLenum, GLenum))                                                                          \
    X(void, BlitFramebuffer, (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum))        \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                                \
    X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                                           \
    X(GLenum, CheckFramebufferStatus, (GLenum))                                                                   \
    X(void, Clear, (GLbitfield))                                                                                  \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                                     \
    X(void, ClearDepthf, (GLfloat))                                                                               \
    X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                                              \
    X(void, CompileShader, (GLuint))                                                                              \
    X(void, CopyTexImage2D, (GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint))                       \
    X(void, CopyTexSubImage2D, (GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei))                     \
    X(GLuint, CreateProgram, (void))                                                                              \
    X(GLuint, CreateShader, (GLenum))                                                                             \
    X(void, CullFace, (GLenum))                                                                                   \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                                              \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                                                         \
    X(void, DeleteProgram, (GLuint))                                                                              \
    X(void, DeleteRenderbuffers, (GLsizei, const GLuint*))                                                        \
    X(void, DeleteShader, (GLuint))                                                                               \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                                             \
    X(void, DeleteVertexArrays, (GLsizei, const GLuint*))                                                         \
    X(void, DepthFunc, (GLenum))                                                                                  \
    X(void, DepthMask, (GLboolean))                                                                               \
    X(void, Disable, (GLenum))                                                                                    \
    X(void, DisableVertexAttribArray, (GLuint))                                                                   \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                                 \
    X(void, DrawBuffers, (GLsizei, const GLenum*))                                                                \
    X(void, Enable, (GLenum))                                                                                     \
    X(void, EnableVertexAttribArray, (GLuint))                                                                    \
    X(void, Finish, (void))                                                                                       \
    X(void, Flush, (void))                                                                                        \
    X(void, FramebufferRenderbuffer, (GLenum, GLenum, GLenum, GLuint))                                            \
    X(void, FrontFace, (GLenum))                                                                                  \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                                       \
    X(void, GenFramebuffers, (GLsizei, GLuint*))                                                                  \
    X(void, GenRenderbuffers, (GLsizei, GLuint*))                                                                 \
    X(void, GenTextures, (GLsizei, GLuint*))                                                                      \
    X(void, GenVertexArrays, (GLsizei, GLuint*))                                                                  \
    X(GLenum, GetError, (void))                                                                                   \
    X(void, GetFloatv, (GLenum, GLfloat*))                                                                        \
    X(void, GetIntegerv, (GLenum, GLint*))                                                                        \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                              \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                                               \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                               \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                                                \
    X(const GLubyte*, GetString, (GLenum))                                                                        \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                                         \
    X(void, Hint, (GLenum, GLenum))                                                                               \
    X(void, LinkProgram, (GLuint))                                                                                \
    X(void, PixelStorei, (GLenum, GLint))                                                                         \
    X(void, ReadBuffer, (GLenum))                                                                                 \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                                  \
    X(void, RenderbufferStorage, (GLenum, GLenum, GLsizei, GLsizei))                                              \
    X(void, RenderbufferStorageMultisample, (GLenum, GLsizei, GLenum, GLsizei, GLsizei))                          \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                                            \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                                  \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))             \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                               \
    X(void, TexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))          \
    X(void, Uniform1f, (GLint, GLfloat))                                                                          \
    X(void, Uniform1i, (GLint, GLint))                                                                            \
    X(void, Uniform4fv, (GLint, GLsizei, const GLfloat*))                                                         \
    X(void, UniformMatrix3fv, (GLint, GLsizei, GLboolean, const GLfloat*))                                        \
    X(void, UniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*))                                        \
    X(void, UseProgram, (GLuint))                                                                                 \
    X(void, VertexAttrib4f, (GLuint, GLfloat, GLfloat, GLfloat, GLfloat))                                         \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))                        \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))

// Holds one function pointer for each row of GL11_ES_FUNCTIONS, under the row's name, so the
// member DrawArrays stands for the real glDrawArrays. Every pointer starts as null and calling a
// null one is undefined, so FillEsApi must have returned true before the table is used. To add an
// entry point, add a row to the list: the member follows from it, with the type given there. That
// type has to match the real function exactly, because a call through the pointer trusts it.
struct EsApi {
// Turns a row into a member declaration: X(void, DepthMask, (GLboolean)) becomes
// void(*DepthMask)(GLboolean) = nullptr; with its semicolon, which is why the rows have no
// separators. The parameter list carries its own parentheses, so the commas inside it do not split
// it: (GLenum, GLuint) arrives as the single argument params. The return type is placed directly
// before (*name), which suits plain types and object pointers such as const GLubyte*; a function
// pointer as return type would need a typedef first.
#define GL11_ES_MEMBER(ret, name, params) ret(*name) params = nullptr;
    // Members are laid out in the order of the rows, and a name listed twice fails to compile as a
    // duplicate member. The helper macro is needed for this one expansion only, and undefining it
    // straight after keeps it from reaching the files that include this header. GL11_ES_FUNCTIONS
    // itself stays defined, so another X can go through the same rows, for example to treat each
    // member by name, without a second list that could drift from this one.
    GL11_ES_FUNCTIONS(GL11_ES_MEMBER)
#undef GL11_ES_MEMBER
};

// Fills `api` with the real entry points; false when any is missing.
bool FillEsApi(EsApi* api);

// An id of the GL context current on this thread (null: none), so the
// layer notices a new context and starts afresh in it.
void* CurrentEsContext();

}  // namespace gl11
