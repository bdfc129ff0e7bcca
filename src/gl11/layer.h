// The GL 1.1 state machine of the layer: what the show's gl* calls set, and
// how their geometry reaches the real GL ES 3.0 / WebGL 2 context.
//
// Geometry takes one of two roads:
// - the stream: immediate-mode vertices (glBegin/glEnd), small display
//   lists and small array draws are transformed on the CPU into clip and eye
//   space as they come and gathered into one batch that is drawn when
//   anything that changes how it is drawn changes (a texture, the blend, a
//   clear, ...): the particles, quads and text of a frame go in a few draws;
// - static buffers: a display list's geometry is put into a vertex buffer at
//   glEndList and drawn from there with the matrices as uniforms; client
//   arrays that come again with the same bytes (a model's tinted draw, a
//   figure's frame) are kept in vertex buffers and uploaded only when their
//   bytes change.
// GL_QUADS are split into triangles as Mesa's llvmpipe splits them: along
// the diagonal 0-2 in a draw wholly inside the view, along 1-3 in a draw
// that needs clipping and in display lists.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gl11/es_api.h"
#include "gl11/matrix.h"

namespace gl11 {

// One vertex of the stream: clip position, eye position, eye normal
// (before normalising), colour, texture coordinate.
struct StreamVertex {
    float clip[4];
    float eye[3];
    float normal[3];
    float colour[4];
    float tex[2];
};

// One vertex of a display list, in object space.
struct ListVertex {
    float position[4];
    float normal[3];
    float colour[4];
    float tex[2];
};

enum AttributeBit : uint32_t { kHasNormal = 1, kHasColour = 2, kHasTex = 4 };

// A piece of a display list, replayed in order.
struct ListOp {
    enum Kind {
        kDraw,        // triangles/lines/points from the list's vertices
        kTranslate,   // a[0..2]
        kRotate,      // a[0..3]
        kScale,       // a[0..2]
        kMultMatrix,  // matrix
        kPushMatrix,
        kPopMatrix,
        kLoadIdentity,
        kBindTexture, // name
        kEnable,      // name = cap
        kDisable,
        kCallList,    // name
    } kind;
    float a[4] = {0, 0, 0, 0};
    Matrix matrix;
    uint32_t name = 0;
    // kDraw
    GLenum primitive = GL_TRIANGLES;  // GL_TRIANGLES, GL_LINES or GL_POINTS
    uint32_t first = 0, count = 0;
    uint32_t attributes = 0;  // set per vertex in the list (else the current value applies)
};

struct DisplayList {
    std::vector<ListOp> ops;
    std::vector<ListVertex> vertices;
    // Attribute values the list leaves current.
    uint32_t leaves = 0;
    float lastColour[4], lastNormal[3], lastTex[2];
    // The static buffer (large lists only).
    GLuint buffer = 0;
    GLuint vertexArray = 0;
    uint32_t arrays = 0;  // which attribute arrays the vertex array has on
    bool streamed = true;  // small: replayed through the stream
};

struct TextureInfo {
    int width[16] = {0};
    int height[16] = {0};
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLint internalFormat = 1;
    bool luminance = false;  // a luminance image held as RGB: sample red
    int completeVersion = -1;
    bool complete = false;
};

struct Light {
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {1, 1, 1, 1};
    float specular[4] = {1, 1, 1, 1};
    float position[4] = {0, 0, 1, 0};  // eye space
    float spotDirection[3] = {0, 0, -1};  // eye space
    float spotExponent = 0;
    float spotCutoff = 180;
    float attenuation[3] = {1, 0, 0};
};

struct Material {
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emission[4] = {0, 0, 0, 1};
    float shininess = 0;
};

struct ClientArray {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

struct Program {
    GLuint id = 0;
    GLint mvp = -1, modelview = -1, normalMatrix = -1;
    GLint modelAmbient = -1, matAmbient = -1, matDiffuse = -1, matSpecular = -1, matEmission = -1,
          shininess = -1;
    GLint lightAmbient = -1, lightDiffuse = -1, lightSpecular = -1, lightPosition = -1, halfVector = -1,
          spotDirection = -1, attenuation = -1;
    uint64_t lightingVersion = 0;
    uint64_t matrixVersion = 0;
};

// Arrays kept on the GPU for client arrays that come again.
struct CachedArray {
    GLuint buffer = 0;
    size_t bytes = 0;
    uint64_t hash = 0;
    uint64_t lastUse = 0;
};

class Layer {
public:
    // The one layer of this thread's context.
    static Layer& Get();

    EsApi es;
    // False until the real entry points are there and a context is current;
    // until then calls do nothing (and glGenLists gives 0).
    bool Ready();

    // --- state (public: the API functions in gl11_api.cpp work on it) ---
    // Matrices.
    GLenum matrixMode = GL_MODELVIEW;
    std::vector<Matrix> modelview{Matrix()};
    std::vector<Matrix> projection{Matrix()};
    std::vector<Matrix> textureMatrix{Matrix()};
    Matrix& Top();
    std::vector<Matrix>& Stack();
    void MatrixChanged();  // after any change of the current stack's top
    uint64_t matrixVersion = 1;

    // Current vertex attributes.
    float colour[4] = {1, 1, 1, 1};
    float normal[3] = {0, 0, 1};
    float tex[4] = {0, 0, 0, 1};

    // Switches.
    bool lighting = false, light0 = false, colourMaterial = false, normalize = false, texture2D = false;
    bool texGenS = false, texGenT = false, lineSmooth = false, cullFace = false;
    bool depthTest = false, blend = false, scissorTest = false;
    GLenum texGenMode[2] = {GL_EYE_LINEAR, GL_EYE_LINEAR};
    GLenum texEnvMode = GL_MODULATE;
    GLenum colourMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLenum depthFunc = GL_LESS;
    bool depthMask = true;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissor[4] = {0, 0, 0, 0};
    float clearColour[4] = {0, 0, 0, 0};
    float clearDepth = 1;
    float lineWidth = 1;
    GLenum shadeModel = GL_SMOOTH;
    GLenum frontFace = GL_CCW;
    GLenum polygonMode[2] = {GL_FILL, GL_FILL};
    GLint unpackAlignment = 4, packAlignment = 4;
    GLenum error = GL_NO_ERROR;
    void SetError(GLenum e) {
        if (error == GL_NO_ERROR) error = e;
    }

    // Lighting.
    Light light;
    Material material;
    float modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    uint64_t lightingVersion = 1;
    void LightingChanged() { ++lightingVersion; }
    // Colour material: the current colour into the tracked reflectances.
    void TrackColour();

    // Textures.
    GLuint boundTexture = 0;
    std::unordered_map<GLuint, TextureInfo> textures;
    TextureInfo& Bound() { return textures[boundTexture]; }
    bool TextureUsable();
    int textureVersion = 0;  // bumped on any image or filter change

    // Client arrays: vertex, normal, colour, texture coordinate.
    ClientArray vertexArray, normalArray, colourArray, texCoordArray;

    // Display lists.
    std::unordered_map<GLuint, DisplayList> lists;
    GLuint nextList = 1;
    GLuint listBase = 0;
    GLuint compiling = 0;  // the list being made (0: none)
    GLenum compileMode = GL_COMPILE;
    DisplayList* compileList = nullptr;
    int callDepth = 0;
    void NewList(GLuint name, GLenum mode);
    void EndList();
    void CallList(GLuint name);
    void DeleteLists(GLuint first, GLsizei range);
    // While compiling: the attribute values the list has set so far.
    uint32_t listSet = 0;

    // Immediate mode.
    bool inBegin = false;
    GLenum beginMode = GL_TRIANGLES;
    void Begin(GLenum mode);
    void End();
    void Vertex(float x, float y, float z, float w);

    // Drawing.
    void FlushStream();
    void DrawArrays(GLenum mode, GLint first, GLsizei count);
    void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);

    // Context.
    void ResetForNewContext();

private:
    Layer() = default;

    bool filled_ = false;
    bool ready_ = false;
    void* context_ = nullptr;

    // Primitive assembly (immediate mode, and lists replayed as stream).
    StreamVertex assembly_[4];
    int assembled_ = 0;
    int primitiveVertex_ = 0;  // index within the current glBegin
    StreamVertex firstVertex_;  // fans and polygons, line loops
    bool haveFirst_ = false;
    void Assemble(const StreamVertex& v);
    std::vector<StreamVertex> quads_;  // the quads of the current glBegin
    bool quadsClipped_ = false;
    void EmitQuads();
    void Emit(GLenum batchPrimitive, const StreamVertex* a, const StreamVertex* b, const StreamVertex* c);
    StreamVertex Transform(const float* position, const float* normalIn, const float* colourIn,
                           const float* texIn);
    // List vertices while compiling.
    void CompileVertex(float x, float y, float z, float w);
    GLenum compilePrimitive_ = GL_TRIANGLES;
    std::vector<ListVertex> compileAssembly_;
    void CompileEmit(const ListVertex& v);
    void CloseCompileDraw();

    // The batch.
    std::vector<StreamVertex> stream_;
    GLenum streamPrimitive_ = GL_TRIANGLES;
    GLuint streamBuffer_ = 0, streamVertexArray_ = 0;
    size_t streamCapacity_ = 0;

    // Derived matrices.
    float mvp_[16];
    float normalMatrix_[9];
    uint64_t mvpVersion_ = 0, normalVersion_ = 0;
    const float* Mvp();
    const float* Normals();

    // Programs.
    std::unordered_map<uint32_t, Program> programs_;
    GLuint currentProgram_ = 0;
    uint32_t ShaderKey(bool stream, GLenum primitive);
    Program& Use(uint32_t key);
    void UploadLighting(Program& p);
    void UploadMatrices(Program& p);

    // Static geometry.
    void BuildListBuffer(DisplayList& list);
    void DrawListOp(DisplayList& list, const ListOp& op);
    void ReplayStreamed(const DisplayList& list, const ListOp& op);
    void SetConstantAttributes(uint32_t perVertex);
    // What the GL has now, so unchanged values aren't handed over again.
    void BindVertexArray(GLuint vertexArray);
    GLuint boundVertexArray_ = 0;
    float constant_[3][4] = {{NAN, NAN, NAN, NAN}, {NAN, NAN, NAN, NAN}, {NAN, NAN, NAN, NAN}};  // none handed over yet

    // Client arrays.
    std::map<std::pair<const void*, size_t>, CachedArray> arrayCache_;
    uint64_t arrayUse_ = 0;
    size_t arrayCacheBytes_ = 0;
    GLuint arrayVertexArray_ = 0;
    GLuint CachedBuffer(const ClientArray& a, GLint elements, size_t bytes);
    void TrimArrayCache();
    void ReadArrays(GLint index, float* position, float* normalOut, float* colourOut, float* texOut);
};

}  // namespace gl11
