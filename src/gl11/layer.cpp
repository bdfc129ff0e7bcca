/*
 * Runs GL 1.1 fixed-function drawing on an OpenGL ES context with shaders generated per state.
 * Small draws are transformed on the CPU and gathered in the stream, which goes out as one draw
 * when the primitive changes or something calls FlushStream; large display lists and large float
 * triangle arrays stay in GPU buffers and get draws of their own. Both routes pick a program
 * through ShaderKey and Use, and version counters decide which matrices and lighting values must
 * be recomputed or sent again. A batch is drawn with the state in force when it is flushed, so it
 * has to be flushed before state that affects its look is changed.
 */
#include "gl11/layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gl11/shaders.h"

namespace gl11 {

namespace {

// Display lists and array draws of at most this many vertices go through
// the stream (one batch with their neighbours) rather than a draw of their own.
constexpr size_t kStreamLimit = 64;
// Client arrays kept on the GPU, at most (least recently used go first).
constexpr size_t kArrayCacheBytes = 192u << 20;

// Content hash that CachedBuffer uses to notice changed arrays. Four 64-bit lanes each take one
// word of a 32-byte block, so long arrays are read in big steps; the lanes are mixed into one
// value at the end.
uint64_t Hash(const void* data, size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    const uint64_t k = 0x9E3779B97F4A7C15ull;
    // The length seeds two of the lanes, so two runs of zero bytes with different lengths start
    // from different states.
    uint64_t h[4] = {bytes, k, ~bytes, 0x632BE59BD9B4E019ull};
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        uint64_t w[4];
        // Copied rather than cast, because client pointers need not be aligned for 64-bit reads.
        std::memcpy(w, p + i, 32);
        for (int j = 0; j < 4; ++j) {
            h[j] = (h[j] ^ w[j]) * k;
            h[j] ^= h[j] >> 29;
        }
    }
    // The last 0 to 31 bytes go in one at a time, dealt round the lanes by the low two bits of the
    // offset: with 34 bytes, byte 32 goes to lane 0 and byte 33 to lane 1.
    for (; i < bytes; ++i) h[i & 3] = (h[i & 3] ^ p[i]) * k;
    uint64_t r = h[0] ^ (h[1] * 31) ^ (h[2] * 131) ^ (h[3] * 1031);
    r ^= r >> 33;
    return r * k;
}

// A failed compile is reported on stderr and the shader name is returned all the same, so the
// caller carries on to the link, which then fails and reports too.
GLuint Compile(EsApi& es, GLenum kind, const std::string& source) {
    GLuint shader = es.CreateShader(kind);
    const GLchar* text = source.c_str();
    es.ShaderSource(shader, 1, &text, nullptr);
    es.CompileShader(shader);
    GLint ok = 0;
    es.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        es.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "zelvane: the GL 1.1 layer's %s shader did not compile: %s\n",
                     kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    }
    return shader;
}

// Bytes in one component. The default covers the four-byte types: float, int and unsigned int.
size_t TypeSize(GLenum type) {
    switch (type) {
        case GL_UNSIGNED_BYTE:
        case GL_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
            return 2;
        case GL_DOUBLE:
            return 8;
        default:
            return 4;
    }
}

// Reads one component of a client array as a float, through memcpy since the pointer may be
// unaligned. With normalise set, unsigned types map to 0..1 and signed ones to -1..1 by (2v + 1) /
// (2^bits - 1): a byte of -128 gives -255/255 = -1, 127 gives 255/255 = 1, and 0 gives 1/255, not
// 0. Floats and doubles ignore the flag, and an unknown type reads as 0.
float ReadComponent(const unsigned char* p, GLenum type, bool normalise) {
    switch (type) {
        case GL_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case GL_DOUBLE: {
            double d;
            std::memcpy(&d, p, 8);
            return static_cast<float>(d);
        }
        case GL_INT: {
            int32_t v;
            std::memcpy(&v, p, 4);
            // Worked in double: a float has 24 bits of precision and could not hold 2v + 1 for
            // large v, and doubling in 32-bit integers would overflow.
            return normalise ? static_cast<float>((2.0 * v + 1) / 4294967295.0) : static_cast<float>(v);
        }
        case GL_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return normalise ? static_cast<float>(v / 4294967295.0) : static_cast<float>(v);
        }
        case GL_SHORT: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return normalise ? (2.0f * v + 1.0f) / 65535.0f : static_cast<float>(v);
        }
        case GL_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return normalise ? v / 65535.0f : static_cast<float>(v);
        }
        case GL_BYTE: {
            const int8_t v = static_cast<int8_t>(*p);
            return normalise ? (2.0f * v + 1.0f) / 255.0f : static_cast<float>(v);
        }
        case GL_UNSIGNED_BYTE:
            return normalise ? *p / 255.0f : static_cast<float>(*p);
        default:
            return 0.0f;
    }
}

}  // namespace

// One layer for the whole program, made on the first call.
Layer& Layer::Get() {
    static Layer layer;
    return layer;
}

// Tells whether the layer can draw, setting it up on the first call that finds a live context. A
// failure leaves ready_ false, so a later call tries again; a function table that was filled once
// is kept and not filled again.
bool Layer::Ready() {
#ifndef __EMSCRIPTEN__
    // A page has one context; a native program may make another (a test
    // that opens a second window): the layer starts afresh in it.
    if (ready_ && CurrentEsContext() != context_) ResetForNewContext();
#endif
    if (ready_) return true;
    if (!filled_) {
        filled_ = FillEsApi(&es);
        if (!filled_) return false;
    }
    void* context = CurrentEsContext();
    if (!context) return false;
    // A context that can't answer a version query is treated as not there yet.
    if (!es.GetString(GL_VERSION)) return false;
    context_ = context;
    ready_ = true;
    return true;
}

// Assigning a new Layer forgets the old object names without deleting them: delete calls made now
// would reach the new context, where the same numbers may name other objects. The function table
// is carried over, so Ready goes straight on to the context checks.
void Layer::ResetForNewContext() {
    // The old context's objects went with it; state starts from GL's defaults.
    const EsApi keep = es;
    *this = Layer();
    es = keep;
    filled_ = true;
}

Matrix& Layer::Top() { return Stack().back(); }

// The stack that matrix calls act on. Any mode other than projection or texture falls through to
// modelview. The replay of a pop leaves at least one entry, which Top relies on when it calls
// back().
std::vector<Matrix>& Layer::Stack() {
    if (matrixMode == GL_PROJECTION) return projection;
    if (matrixMode == GL_TEXTURE) return textureMatrix;
    return modelview;
}

// One counter serves all three stacks. Mvp, Normals and UploadMatrices compare their own saved
// number with it, so code that edits a matrix in place must call this or they go on using the old
// values.
void Layer::MatrixChanged() { ++matrixVersion; }

// Projection times modelview, worked out again only when the counter has moved, so a run of
// vertices under one matrix pays for a single multiplication. The pointer is to a member that a
// later call may overwrite.
const float* Layer::Mvp() {
    if (mvpVersion_ != matrixVersion) {
        Multiply(mvp_, projection.back().m, modelview.back().m);
        mvpVersion_ = matrixVersion;
    }
    return mvp_;
}

// Kept in the same way as Mvp, but with its own version number: an unlit draw may never ask for
// it, and then the work is not done.
const float* Layer::Normals() {
    if (normalVersion_ != matrixVersion) {
        NormalMatrix(modelview.back(), normalMatrix_);
        normalVersion_ = matrixVersion;
    }
    return normalMatrix_;
}

// Copies the current colour into the material fields that colour material is set to follow. It has
// to run after the colour changes, as CallList does when a list leaves a new one. The default case
// sets both ambient and diffuse.
void Layer::TrackColour() {
    if (!colourMaterial) return;
    switch (colourMaterialMode) {
        case GL_AMBIENT:
            std::memcpy(material.ambient, colour, sizeof colour);
            break;
        case GL_DIFFUSE:
            std::memcpy(material.diffuse, colour, sizeof colour);
            break;
        case GL_SPECULAR:
            std::memcpy(material.specular, colour, sizeof colour);
            break;
        case GL_EMISSION:
            std::memcpy(material.emission, colour, sizeof colour);
            break;
        default:
            std::memcpy(material.ambient, colour, sizeof colour);
            std::memcpy(material.diffuse, colour, sizeof colour);
            break;
    }
}

// Whether the bound texture can be sampled, by GL's completeness rule: level 0 must exist, and a
// mipmapping filter also needs each smaller level down to 1 x 1 at its exact size. An 8 x 2
// texture needs 4 x 1, 2 x 1 and 1 x 1. ShaderKey leaves texturing out when this is false, so the
// draw comes out untextured.
bool Layer::TextureUsable() {
    if (!texture2D) return false;
    auto found = textures.find(boundTexture);
    if (found == textures.end()) return false;
    TextureInfo& t = found->second;
    // The answer is kept per texture and holds until textureVersion moves, so code that changes a
    // texture's sizes or filter must bump that counter.
    if (t.completeVersion == textureVersion) return t.complete;
    t.completeVersion = textureVersion;
    // Set to false before the checks, so that the early returns below leave a stored "no" for the
    // next call.
    t.complete = false;
    if (t.width[0] <= 0 || t.height[0] <= 0) return false;
    const bool mipmapped = t.minFilter != GL_NEAREST && t.minFilter != GL_LINEAR;
    if (mipmapped) {
        int w = t.width[0], h = t.height[0];
        for (int level = 1; w > 1 || h > 1; ++level) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            if (level >= 16 || t.width[level] != w || t.height[level] != h) return false;
        }
    }
    t.complete = true;
    return true;
}

// ---------------------------------------------------------------- programs

uint32_t Layer::ShaderKey(bool stream, GLenum primitive) {
    uint32_t bits = stream ? kStream : 0u;
    bool needsNormal = false;
    if (lighting) {
        bits |= kLighting;
        needsNormal = true;
        if (colourMaterial) bits |= kColourMaterial;
        if (light0) {
            bits |= kLight0;
            // A w of 0 marks a directional light, which has no distance or cone to work with, so
            // attenuation and the spot are left out.
            if (light.position[3] != 0.0f) {
                bits |= kLightPositional;
                // Constant 1, linear 0 and quadratic 0 divide the light by 1 at any distance, so
                // the shader can do without the sum.
                if (light.attenuation[0] != 1.0f || light.attenuation[1] != 0.0f || light.attenuation[2] != 0.0f)
                    bits |= kLightAttenuated;
                // A cutoff of 180 degrees is GL's way of saying that the light is not a spot.
                if (light.spotCutoff != 180.0f) bits |= kLightSpot;
            }
        }
    }
    if (TextureUsable()) {
        bits |= kTexture;
        // Bound is reached only after TextureUsable has found the bound texture in the map.
        if (Bound().luminance) bits |= kTextureLuminance;
        if (texGenS && texGenMode[0] == GL_SPHERE_MAP) bits |= kTexGenS;
        if (texGenT && texGenMode[1] == GL_SPHERE_MAP) bits |= kTexGenT;
        // Sphere mapping derives its coordinates from the normal, so normals are needed here even
        // with lighting off.
        if (bits & (kTexGenS | kTexGenT)) needsNormal = true;
        if (texEnvMode == GL_REPLACE) bits |= kReplace;
    }
    if (needsNormal && normalize) bits |= kNormalize;
    if (primitive == GL_POINTS) bits |= kPoints;
    return bits;
}

// Finds or builds the program for a key, makes it current, and brings its lighting uniforms up to
// date if the key has lighting. Matrices are left to the caller: list and array draws call
// UploadMatrices next, while the stream has no need of it because its vertices are already
// transformed.
Program& Layer::Use(uint32_t key) {
    auto found = programs_.find(key);
    if (found == programs_.end()) {
        Program p;
        const GLuint vs = Compile(es, GL_VERTEX_SHADER, VertexShaderSource(key));
        const GLuint fs = Compile(es, GL_FRAGMENT_SHADER, FragmentShaderSource(key));
        p.id = es.CreateProgram();
        es.AttachShader(p.id, vs);
        es.AttachShader(p.id, fs);
        es.LinkProgram(p.id);
        GLint ok = 0;
        es.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {0};
            es.GetProgramInfoLog(p.id, sizeof log, nullptr, log);
            std::fprintf(stderr, "zelvane: the GL 1.1 layer's shaders did not link: %s\n", log);
        }
        // Deleting now only marks the shaders; GL keeps them for as long as they are attached to
        // the program.
        es.DeleteShader(vs);
        es.DeleteShader(fs);
        // A uniform that the generated source doesn't use comes back as -1. GL ignores uploads to
        // -1, so most of the code below can upload without asking.
        const auto at = [&](const char* name) { return es.GetUniformLocation(p.id, name); };
        p.mvp = at("u_mvp");
        p.modelview = at("u_modelview");
        p.normalMatrix = at("u_normalMatrix");
        p.modelAmbient = at("u_modelAmbient");
        p.matAmbient = at("u_matAmbient");
        p.matDiffuse = at("u_matDiffuse");
        p.matSpecular = at("u_matSpecular");
        p.matEmission = at("u_matEmission");
        p.shininess = at("u_shininess");
        p.lightAmbient = at("u_lightAmbient");
        p.lightDiffuse = at("u_lightDiffuse");
        p.lightSpecular = at("u_lightSpecular");
        p.lightPosition = at("u_lightPosition");
        p.halfVector = at("u_halfVector");
        p.spotDirection = at("u_spotDirection");
        p.attenuation = at("u_attenuation");
        // Uniform1i writes to the current program, so this one must be in use before its sampler
        // is set. The value stays with the program and is set just this once, to texture unit 0.
        es.UseProgram(p.id);
        currentProgram_ = p.id;
        const GLint sampler = at("u_texture");
        if (sampler >= 0) es.Uniform1i(sampler, 0);
        found = programs_.emplace(key, p).first;
    }
    Program& p = found->second;
    // Skips the bind when the program is already current. This works as long as other code binds
    // programs through here or keeps currentProgram_ in step.
    if (currentProgram_ != p.id) {
        es.UseProgram(p.id);
        currentProgram_ = p.id;
    }
    // Uniforms belong to each program, so each has its own version: a program unused through
    // several lighting changes catches up with one upload when it is next picked.
    if ((key & kLighting) && p.lightingVersion != lightingVersion) UploadLighting(p);
    return p;
}

// Sends the material and light values to a program, which must already be current. What can be
// worked out once per change is done here rather than in the shader: the unit light direction, the
// half vector, the unit spot axis and the cosine of the cutoff.
void Layer::UploadLighting(Program& p) {
    p.lightingVersion = lightingVersion;
    es.Uniform4fv(p.modelAmbient, 1, modelAmbient);
    es.Uniform4fv(p.matAmbient, 1, material.ambient);
    es.Uniform4fv(p.matDiffuse, 1, material.diffuse);
    es.Uniform4fv(p.matSpecular, 1, material.specular);
    es.Uniform4fv(p.matEmission, 1, material.emission);
    es.Uniform1f(p.shininess, material.shininess);
    es.Uniform4fv(p.lightAmbient, 1, light.ambient);
    es.Uniform4fv(p.lightDiffuse, 1, light.diffuse);
    es.Uniform4fv(p.lightSpecular, 1, light.specular);
    float position[4];
    std::memcpy(position, light.position, sizeof position);
    // A positional light keeps its position as given and sends this default half vector.
    float half[4] = {0, 0, 1, 0};
    if (position[3] == 0.0f) {
        // A directional light: its unit direction, and the half vector with
        // a viewer at infinity.
        const float* d = light.position;
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (length > 0.0f)
            for (int i = 0; i < 3; ++i) position[i] = d[i] / length;
        // The viewer at infinity lies along +z, so the half vector is the unit light direction
        // plus (0, 0, 1), scaled to length 1. A light along (3, 0, 4) becomes (0.6, 0, 0.8);
        // adding gives (0.6, 0, 1.8), and dividing by its length of about 1.897 gives (0.316, 0,
        // 0.949).
        half[0] = position[0];
        half[1] = position[1];
        half[2] = position[2] + 1.0f;
        const float h = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
        // A light shining from straight behind, (0, 0, -1), sums to zero; the half vector is then
        // left at zero rather than divided by it.
        if (h > 0.0f)
            for (int i = 0; i < 3; ++i) half[i] /= h;
    }
    es.Uniform4fv(p.lightPosition, 1, position);
    es.Uniform4fv(p.halfVector, 1, half);
    float spot[4] = {light.spotDirection[0], light.spotDirection[1], light.spotDirection[2], 0};
    const float s = std::sqrt(spot[0] * spot[0] + spot[1] * spot[1] + spot[2] * spot[2]);
    if (s > 0.0f)
        for (int i = 0; i < 3; ++i) spot[i] /= s;
    // The cutoff travels as a cosine in the fourth component: 60 degrees gives 0.5. The clamp
    // matters for 180 degrees, whose cosine of -1 becomes 0.
    spot[3] = std::max(0.0f, std::cos(static_cast<float>(light.spotCutoff * M_PI / 180.0)));
    es.Uniform4fv(p.spotDirection, 1, spot);
    // The spot exponent rides in the fourth component, next to the constant, linear and quadratic
    // factors.
    const float attenuation[4] = {light.attenuation[0], light.attenuation[1], light.attenuation[2],
                                  light.spotExponent};
    es.Uniform4fv(p.attenuation, 1, attenuation);
}

// Expects p to be current, as Use leaves it. The version is kept per program because each holds
// its own copy of the matrices.
void Layer::UploadMatrices(Program& p) {
    if (p.matrixVersion == matrixVersion) return;
    p.matrixVersion = matrixVersion;
    es.UniformMatrix4fv(p.mvp, 1, GL_FALSE, Mvp());
    if (p.modelview >= 0) es.UniformMatrix4fv(p.modelview, 1, GL_FALSE, modelview.back().m);
    // The test also saves work: Normals is not called, and so not computed, for a program that has
    // no use for it.
    if (p.normalMatrix >= 0) es.UniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, Normals());
}

// ---------------------------------------------------------------- the stream

StreamVertex Layer::Transform(const float* p, const float* n, const float* c, const float* t) {
    StreamVertex v;
    const float* m = Mvp();
    for (int i = 0; i < 4; ++i) v.clip[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i] * p[3];
    const float* e = modelview.back().m;
    for (int i = 0; i < 3; ++i) v.eye[i] = e[i] * p[0] + e[4 + i] * p[1] + e[8 + i] * p[2] + e[12 + i] * p[3];
    const float* nm = Normals();
    for (int i = 0; i < 3; ++i) v.normal[i] = nm[i] * n[0] + nm[3 + i] * n[1] + nm[6 + i] * n[2];
    std::memcpy(v.colour, c, sizeof v.colour);
    v.tex[0] = t[0];
    v.tex[1] = t[1];
    return v;
}

// Adds one whole point, line or triangle to the batch; b and c are null for the shorter
// primitives. A batch holds a single primitive type, so a change of type first draws what is
// waiting, which also keeps the drawing order.
void Layer::Emit(GLenum primitive, const StreamVertex* a, const StreamVertex* b, const StreamVertex* c) {
    if (primitive != streamPrimitive_) {
        FlushStream();
        streamPrimitive_ = primitive;
    }
    stream_.push_back(*a);
    if (b) stream_.push_back(*b);
    if (c) stream_.push_back(*c);
}

// Resets the assembly state shared by Assemble, CompileVertex and End. While a list is being
// compiled it also settles what the primitive is stored as: strips, fans, quads and polygons
// become separate triangles, and strips and loops of lines become separate lines.
void Layer::Begin(GLenum mode) {
    inBegin = true;
    beginMode = mode;
    assembled_ = 0;
    primitiveVertex_ = 0;
    quads_.clear();
    quadsClipped_ = false;
    haveFirst_ = false;
    if (compiling) {
        switch (mode) {
            case GL_POINTS:
                compilePrimitive_ = GL_POINTS;
                break;
            case GL_LINES:
            case GL_LINE_STRIP:
            case GL_LINE_LOOP:
                compilePrimitive_ = GL_LINES;
                break;
            default:
                compilePrimitive_ = GL_TRIANGLES;
        }
        compileAssembly_.clear();
    }
}

// Finishes what could not be drawn vertex by vertex: the closing line of a loop, and the quads
// held back by Assemble.
void Layer::End() {
    if (!inBegin) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    // A loop of v0, v1, v2 has already given 0-1 and 1-2, and this adds 2-0. A single vertex makes
    // no line.
    if (beginMode == GL_LINE_LOOP && primitiveVertex_ > 1) {
        if (compiling) {
            if (compileAssembly_.size() == 2) {
                const ListVertex last = compileAssembly_[1], first = compileAssembly_[0];
                CompileEmit(last);
                CompileEmit(first);
            }
        } else if (haveFirst_) {
            Emit(GL_LINES, &assembly_[0], &firstVertex_, nullptr);
        }
    }
    inBegin = false;
    // Has to follow the loop's closing line, which reads the first and last vertices out of
    // compileAssembly_.
    if (compiling) CloseCompileDraw();
    if (beginMode == GL_QUADS && !compiling) EmitQuads();
}

// Mesa's llvmpipe splits the quads of a draw that lies wholly inside the
// view along the diagonal from vertex 0 to vertex 2, (0, 1, 2) and
// (0, 2, 3); a draw with any vertex outside it goes through its clipper,
// which splits along 1-3: (0, 1, 3) and (1, 2, 3). (A display list's quads
// are split along 1-3 when the list is made; see CompileVertex.) Each of
// the show's quads is a draw of its own there, as it comes with a matrix of
// its own. The split shows wherever colours or sphere-map coordinates are
// not linear over a quad.
void Layer::EmitQuads() {
    const StreamVertex* q = quads_.data();
    // Only whole groups of four are drawn; one to three vertices left over are dropped by the
    // clear below. Both splits go round the quad in the same direction, so the choice of diagonal
    // doesn't change which side faces front.
    for (size_t i = 0; i + 3 < quads_.size(); i += 4, q += 4) {
        if (quadsClipped_) {
            Emit(GL_TRIANGLES, &q[0], &q[1], &q[3]);
            Emit(GL_TRIANGLES, &q[1], &q[2], &q[3]);
        } else {
            Emit(GL_TRIANGLES, &q[0], &q[1], &q[2]);
            Emit(GL_TRIANGLES, &q[0], &q[2], &q[3]);
        }
    }
    quads_.clear();
    quadsClipped_ = false;
}

// The common end of immediate vertices and of arrays read one element at a time. While compiling,
// the vertex is stored untransformed, since the matrices that count are those in force when the
// list is called.
void Layer::Vertex(float x, float y, float z, float w) {
    if (compiling) {
        CompileVertex(x, y, z, w);
        return;
    }
    const float p[4] = {x, y, z, w};
    const StreamVertex v = Transform(p, normal, colour, tex);
    if (!inBegin) return;  // a vertex outside glBegin/glEnd draws nothing
    Assemble(v);
}

// One more vertex of the current glBegin, in stream form: whole primitives
// go to the batch as triangles, lines or points.
void Layer::Assemble(const StreamVertex& v) {
    // The vertex's place in the current primitive, counted from 0 since Begin; the cases below use
    // it to tell when a line or triangle is complete.
    const int i = primitiveVertex_++;
    switch (beginMode) {
        case GL_POINTS:
            Emit(GL_POINTS, &v, nullptr, nullptr);
            break;
        case GL_LINES:
            if (i % 2 == 0) {
                assembly_[0] = v;
            } else {
                Emit(GL_LINES, &assembly_[0], &v, nullptr);
            }
            break;
        case GL_LINE_STRIP:
        case GL_LINE_LOOP:
            if (i == 0) {
                firstVertex_ = v;
                haveFirst_ = true;
            } else {
                // assembly_[0] holds the previous vertex, so each new one draws the line from
                // there to itself.
                Emit(GL_LINES, &assembly_[0], &v, nullptr);
            }
            assembly_[0] = v;
            break;
        case GL_TRIANGLES:
            assembly_[i % 3] = v;
            if (i % 3 == 2) Emit(GL_TRIANGLES, &assembly_[0], &assembly_[1], &assembly_[2]);
            break;
        case GL_TRIANGLE_STRIP:
            if (i >= 2) {
                // Each second triangle swaps its first two corners to keep the winding the same:
                // vertices 0 to 3 give (0, 1, 2) and then (2, 1, 3).
                if (i % 2 == 0)
                    Emit(GL_TRIANGLES, &assembly_[0], &assembly_[1], &v);
                else
                    Emit(GL_TRIANGLES, &assembly_[1], &assembly_[0], &v);
            }
            // Keeps the last two vertices, oldest first. It runs for the first two vertices as
            // well, which is what fills the pair before the triangle at i = 2.
            assembly_[0] = assembly_[1];
            assembly_[1] = v;
            break;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
            if (i == 0) {
                firstVertex_ = v;
            } else {
                // Triangles share the first vertex: 0 to 3 give (0, 1, 2) and (0, 2, 3).
                if (i >= 2) Emit(GL_TRIANGLES, &firstVertex_, &assembly_[0], &v);
                assembly_[0] = v;
            }
            break;
        case GL_QUADS:
            // Held until glEnd: which diagonal splits them depends on the
            // whole draw (see EmitQuads).
            quads_.push_back(v);
            // Once one vertex lies outside, the whole draw counts as clipped and no more are
            // tested. A vertex on the boundary is inside: with w = 2, x = 2 passes and x = 2.1
            // does not. A negative w fails for any x, since the range from -w to w is then empty.
            if (!quadsClipped_) {
                const float w = v.clip[3];
                quadsClipped_ = v.clip[0] < -w || v.clip[0] > w || v.clip[1] < -w || v.clip[1] > w ||
                                v.clip[2] < -w || v.clip[2] > w;
            }
            break;
        case GL_QUAD_STRIP:
            assembly_[i % 4] = v;
            if (i >= 3 && i % 2 == 1) {
                // Vertices 2k, 2k+1, 2k+3, 2k+2 make a quad.
                const StreamVertex& a = assembly_[(i - 3) % 4];
                const StreamVertex& b = assembly_[(i - 2) % 4];
                const StreamVertex& c = assembly_[(i - 1) % 4];
                Emit(GL_TRIANGLES, &a, &b, &v);
                Emit(GL_TRIANGLES, &b, &c, &v);
            }
            break;
        default:
            break;
    }
}

// Draws the waiting batch and empties it; does nothing if there is none. The shader is chosen
// here, from the state at this moment, not when the vertices came in. Matrix changes need no
// flush, as Transform has already applied them.
void Layer::FlushStream() {
    if (stream_.empty()) return;
    // Made on first use. The vertex array object records each pointer together with the buffer
    // bound at that time, so the buffer must be bound before the VertexAttribPointer calls, and
    // they need not be repeated for later batches.
    if (!streamBuffer_) {
        es.GenBuffers(1, &streamBuffer_);
        es.GenVertexArrays(1, &streamVertexArray_);
        BindVertexArray(streamVertexArray_);
        es.BindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
        const GLsizei stride = sizeof(StreamVertex);
        es.VertexAttribPointer(kPosition, 4, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(StreamVertex, clip)));
        es.VertexAttribPointer(kEye, 3, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(StreamVertex, eye)));
        es.VertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(StreamVertex, normal)));
        es.VertexAttribPointer(kColour, 4, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(StreamVertex, colour)));
        es.VertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(StreamVertex, tex)));
        for (GLuint a = 0; a < 5; ++a) es.EnableVertexAttribArray(a);
    }
    Use(ShaderKey(true, streamPrimitive_));
    BindVertexArray(streamVertexArray_);
    // The array buffer binding is not part of the vertex array object, so it is set again for the
    // upload below.
    es.BindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    // One store, grown when a batch outgrows it and otherwise written over:
    // a new store for every batch would cost an allocation (and fresh pages)
    // each time.
    const size_t bytes = stream_.size() * sizeof(StreamVertex);
    if (bytes > streamCapacity_) {
        // Doubling keeps reallocations few when batches grow slowly: with room for 1000 bytes, a
        // batch of 1200 makes it 2000, and one of 3000 makes it 3000.
        streamCapacity_ = std::max(bytes, 2 * streamCapacity_);
        es.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity_), nullptr, GL_STREAM_DRAW);
    }
    es.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), stream_.data());
    es.DrawArrays(streamPrimitive_, 0, static_cast<GLsizei>(stream_.size()));
    stream_.clear();
}

// ---------------------------------------------------------------- display lists

void Layer::NewList(GLuint name, GLenum mode) {
    if (compiling || name == 0) {
        SetError(compiling ? GL_INVALID_OPERATION : GL_INVALID_VALUE);
        return;
    }
    compiling = name;
    compileMode = mode;
    compileList = new DisplayList();  // replaces the old list at glEndList
    listSet = 0;
    // Gives vertices defined values before the list sets any of its own. The listSet bits, not
    // these copies, decide whether a replay uses the stored values or those current at the call.
    std::memcpy(compileList->lastColour, colour, sizeof colour);
    std::memcpy(compileList->lastNormal, normal, sizeof normal);
    std::memcpy(compileList->lastTex, tex, sizeof compileList->lastTex);
}

// The counterpart of Assemble for lists. It breaks shapes up into points, lines and triangles in
// the same way, but keeps object coordinates and passes them to CompileEmit. Attributes come from
// the list's own last values, not from the layer's current ones.
void Layer::CompileVertex(float x, float y, float z, float w) {
    ListVertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.position[3] = w;
    std::memcpy(v.normal, compileList->lastNormal, sizeof v.normal);
    std::memcpy(v.colour, compileList->lastColour, sizeof v.colour);
    std::memcpy(v.tex, compileList->lastTex, sizeof v.tex);
    if (!inBegin) return;
    const int i = primitiveVertex_++;
    switch (beginMode) {
        case GL_POINTS:
            CompileEmit(v);
            break;
        case GL_LINES:
            CompileEmit(v);
            break;
        case GL_LINE_STRIP:
        case GL_LINE_LOOP:
            // [0] the first vertex (for the loop's end), [1] the last.
            if (i == 0) {
                // Both entries start as the first vertex; only [1] moves on after that.
                compileAssembly_.assign(2, v);
            } else {
                CompileEmit(compileAssembly_[1]);
                CompileEmit(v);
                compileAssembly_[1] = v;
            }
            break;
        case GL_TRIANGLES:
            CompileEmit(v);
            break;
        case GL_QUADS:
            compileAssembly_.push_back(v);
            // From a display list Mesa splits a quad along the diagonal from
            // vertex 1 to vertex 3: (0, 1, 3) and (1, 2, 3).
            if (compileAssembly_.size() == 4) {
                const ListVertex* q = compileAssembly_.data();
                const ListVertex quad[4] = {q[0], q[1], q[2], q[3]};
                CompileEmit(quad[0]);
                CompileEmit(quad[1]);
                CompileEmit(quad[3]);
                CompileEmit(quad[1]);
                CompileEmit(quad[2]);
                CompileEmit(quad[3]);
                compileAssembly_.clear();
            }
            break;
        case GL_TRIANGLE_STRIP:
            compileAssembly_.push_back(v);
            if (i >= 2) {
                const size_t n = compileAssembly_.size();
                const ListVertex a = compileAssembly_[n - 3], b = compileAssembly_[n - 2];
                // Strips keep their vertices until End here, so the last three are found from the
                // end of the vector. Odd triangles swap two corners to hold the winding, as in
                // Assemble.
                if (i % 2 == 0) {
                    CompileEmit(a);
                    CompileEmit(b);
                } else {
                    CompileEmit(b);
                    CompileEmit(a);
                }
                CompileEmit(v);
            }
            break;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
            compileAssembly_.push_back(v);
            if (i >= 2) {
                const size_t n = compileAssembly_.size();
                // The fan's hub is the first vertex held, and n - 2 is the one just before v.
                const ListVertex a = compileAssembly_[0], b = compileAssembly_[n - 2];
                CompileEmit(a);
                CompileEmit(b);
                CompileEmit(v);
            }
            break;
        case GL_QUAD_STRIP:
            compileAssembly_.push_back(v);
            if (i >= 3 && i % 2 == 1) {
                const size_t n = compileAssembly_.size();
                const ListVertex a = compileAssembly_[n - 4], b = compileAssembly_[n - 3], c = compileAssembly_[n - 2];
                CompileEmit(a);
                CompileEmit(b);
                CompileEmit(v);
                CompileEmit(b);
                CompileEmit(c);
                CompileEmit(v);
            }
            break;
        default:
            break;
    }
}

// Appends a vertex and extends the last draw op where it can, so consecutive shapes of one kind
// replay as one draw: two quads in a row make one op of 12 vertices. A matrix, bind or other op in
// between starts a new draw, since it has to take effect between the two.
void Layer::CompileEmit(const ListVertex& v) {
    DisplayList& list = *compileList;
    const uint32_t attributes = listSet;
    if (list.ops.empty() || list.ops.back().kind != ListOp::kDraw ||
        list.ops.back().primitive != compilePrimitive_ ||
        list.ops.back().first + list.ops.back().count != list.vertices.size()) {
        ListOp op;
        op.kind = ListOp::kDraw;
        op.primitive = compilePrimitive_;
        op.first = static_cast<uint32_t>(list.vertices.size());
        list.ops.push_back(op);
    }
    ListOp& op = list.ops.back();
    op.count += 1;
    // The bits belong to the op as a whole: once set, a replay takes that attribute from the
    // stored vertices for all of the op's range.
    op.attributes |= attributes;
    list.vertices.push_back(v);
}

void Layer::CloseCompileDraw() { compileAssembly_.clear(); }

// Closes the list and files it under its name, freeing the GPU objects of the list it replaces. Up
// to 64 vertices it stays in memory for ReplayStreamed; above that it is moved into a buffer for
// DrawListOp.
void Layer::EndList() {
    if (!compiling) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    DisplayList* list = compileList;
    // Remembers which attributes the list set, so CallList can leave them current afterwards.
    list->leaves = listSet;
    const GLuint name = compiling;
    // Must be cleared before the CallList at the end, which would otherwise try to record a call
    // instead of running the list.
    compiling = 0;
    compileList = nullptr;
    list->streamed = list->vertices.size() <= kStreamLimit;
    if (!list->streamed) BuildListBuffer(*list);
    auto old = lists.find(name);
    if (old != lists.end()) {
        if (old->second.buffer) es.DeleteBuffers(1, &old->second.buffer);
        if (old->second.vertexArray) es.DeleteVertexArrays(1, &old->second.vertexArray);
    }
    lists[name] = std::move(*list);
    delete list;
    // For compile-and-execute the list runs here, once and whole, rather than command by command
    // as it is recorded.
    if (compileMode == GL_COMPILE_AND_EXECUTE) CallList(name);
}

// Puts a large list's vertices into a static buffer with a vertex array object of its own.
// Pointers for all four attributes are recorded now, but only the position is enabled; DrawListOp
// switches the others as each op needs.
void Layer::BuildListBuffer(DisplayList& list) {
    es.GenBuffers(1, &list.buffer);
    es.GenVertexArrays(1, &list.vertexArray);
    BindVertexArray(list.vertexArray);
    es.BindBuffer(GL_ARRAY_BUFFER, list.buffer);
    es.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(ListVertex)),
                  list.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(ListVertex);
    es.VertexAttribPointer(kPosition, 4, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(ListVertex, position)));
    es.VertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(ListVertex, normal)));
    es.VertexAttribPointer(kColour, 4, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(ListVertex, colour)));
    es.VertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(ListVertex, tex)));
    es.EnableVertexAttribArray(kPosition);
    // No optional array is enabled yet, and this mask has to say the same, because DrawListOp
    // switches only where it differs.
    list.arrays = 0;
    // The vertices stay in the buffer only.
    std::vector<ListVertex>().swap(list.vertices);
}

// Skips a bind that would change nothing. A direct es.BindVertexArray elsewhere would leave
// boundVertexArray_ out of step, and a later bind could then be skipped wrongly.
void Layer::BindVertexArray(GLuint vertexArray) {
    if (boundVertexArray_ == vertexArray) return;
    boundVertexArray_ = vertexArray;
    es.BindVertexArray(vertexArray);
}

// Attributes the draw doesn't carry per vertex take the current values
// (handed to the GL only when they changed since the last draw).
void Layer::SetConstantAttributes(uint32_t perVertex) {
    const auto set = [this](int slot, GLuint location, const float (&v)[4]) {
        if (std::memcmp(constant_[slot], v, sizeof v) == 0) return;
        std::memcpy(constant_[slot], v, sizeof v);
        es.VertexAttrib4f(location, v[0], v[1], v[2], v[3]);
    };
    // Normals have three components; the fourth is filled with 1 so that the comparison covers
    // fixed values.
    if (!(perVertex & kHasNormal)) set(0, kNormal, {normal[0], normal[1], normal[2], 1.0f});
    if (!(perVertex & kHasColour)) set(1, kColour, {colour[0], colour[1], colour[2], colour[3]});
    if (!(perVertex & kHasTex)) set(2, kTexCoord, {tex[0], tex[1], tex[2], tex[3]});
}

// Draws one op of a buffered list with the current matrices in the shader. What waits in the
// stream was issued earlier, so it is flushed first to keep the order of drawing.
void Layer::DrawListOp(DisplayList& list, const ListOp& op) {
    FlushStream();
    Program& p = Use(ShaderKey(false, op.primitive));
    UploadMatrices(p);
    BindVertexArray(list.vertexArray);
    const struct {
        uint32_t bit;
        GLuint location;
    } arrays[] = {{kHasNormal, kNormal}, {kHasColour, kColour}, {kHasTex, kTexCoord}};
    for (const auto& a : arrays) {
        const bool want = (op.attributes & a.bit) != 0;
        // Enabled arrays are remembered by the list's vertex array object, so only the differences
        // from its last op are sent, and the mask is flipped to match.
        if (want != ((list.arrays & a.bit) != 0)) {
            if (want)
                es.EnableVertexAttribArray(a.location);
            else
                es.DisableVertexAttribArray(a.location);
            list.arrays ^= a.bit;
        }
    }
    SetConstantAttributes(op.attributes);
    es.DrawArrays(op.primitive, static_cast<GLint>(op.first), static_cast<GLsizei>(op.count));
}

// Sends a small list's op through the stream, transformed by the matrices current at the call.
// Attributes the op did not set come from the layer's current values, so one list can be drawn in
// different colours.
void Layer::ReplayStreamed(const DisplayList& list, const ListOp& op) {
    const ListVertex* v = list.vertices.data() + op.first;
    StreamVertex out[3];
    // Vertices are gathered in threes, twos or ones and emitted once a group is full; an
    // unfinished group at the end is not drawn.
    const int group = op.primitive == GL_TRIANGLES ? 3 : op.primitive == GL_LINES ? 2 : 1;
    for (uint32_t i = 0; i < op.count; ++i) {
        const ListVertex& lv = v[i];
        out[i % group] = Transform(lv.position, (op.attributes & kHasNormal) ? lv.normal : normal,
                                   (op.attributes & kHasColour) ? lv.colour : colour,
                                   (op.attributes & kHasTex) ? lv.tex : tex);
        if (static_cast<int>(i % group) == group - 1)
            Emit(op.primitive, &out[0], group > 1 ? &out[1] : nullptr, group > 2 ? &out[2] : nullptr);
    }
}

// Runs a list, or records the call if another list is being compiled. The record holds only the
// name, which is looked up at replay, so an inner list that is redefined later is drawn in its new
// form.
void Layer::CallList(GLuint name) {
    if (compiling) {
        ListOp op;
        op.kind = ListOp::kCallList;
        op.name = name;
        compileList->ops.push_back(op);
        return;
    }
    auto found = lists.find(name);
    // An unknown name does nothing. The depth limit ends a list that calls itself, directly or
    // through others, before it exhausts the stack.
    if (found == lists.end() || callDepth >= 64) return;
    ++callDepth;
    DisplayList& list = found->second;
    for (const ListOp& op : list.ops) {
        switch (op.kind) {
            case ListOp::kDraw:
                if (list.streamed)
                    ReplayStreamed(list, op);
                else
                    DrawListOp(list, op);
                break;
            case ListOp::kTranslate:
                // Matrix ops act on the stack selected by the mode at the time of the call; the
                // list does not fix it.
                Translate(&Top(), op.a[0], op.a[1], op.a[2]);
                MatrixChanged();
                break;
            case ListOp::kRotate:
                Rotate(&Top(), op.a[0], op.a[1], op.a[2], op.a[3]);
                MatrixChanged();
                break;
            case ListOp::kScale:
                Scale(&Top(), op.a[0], op.a[1], op.a[2]);
                MatrixChanged();
                break;
            case ListOp::kMultMatrix:
                MultiplyInPlace(&Top(), op.matrix.m);
                MatrixChanged();
                break;
            case ListOp::kPushMatrix:
                // The copy equals the matrix below it, so nothing has changed and no MatrixChanged
                // is needed. At 32 entries a further push is ignored.
                if (Stack().size() < 32) Stack().push_back(Top());
                break;
            case ListOp::kPopMatrix:
                // The last matrix is never popped, since Top needs one.
                if (Stack().size() > 1) {
                    Stack().pop_back();
                    MatrixChanged();
                }
                break;
            case ListOp::kLoadIdentity:
                Top() = Matrix();
                MatrixChanged();
                break;
            case ListOp::kCallList:
                CallList(op.name);
                break;
            case ListOp::kBindTexture:
                glBindTexture(GL_TEXTURE_2D, op.name);
                break;
            case ListOp::kEnable:
                glEnable(op.name);
                break;
            case ListOp::kDisable:
                glDisable(op.name);
                break;
            default:
                break;
        }
    }
    // The attribute values the list set stay current.
    if (list.leaves & kHasColour) {
        std::memcpy(colour, list.lastColour, sizeof colour);
        // Setting a colour also moves the material when colour material is on, and that has to
        // happen for the colour a list leaves behind too.
        TrackColour();
    }
    if (list.leaves & kHasNormal) std::memcpy(normal, list.lastNormal, sizeof normal);
    if (list.leaves & kHasTex) {
        tex[0] = list.lastTex[0];
        tex[1] = list.lastTex[1];
        // Lists store two texture coordinates, so the other two return to GL's defaults of 0 and
        // 1.
        tex[2] = 0.0f;
        tex[3] = 1.0f;
    }
    --callDepth;
}

// Names in the range that have no list are passed over, and a range of zero or less does nothing.
void Layer::DeleteLists(GLuint first, GLsizei range) {
    for (GLsizei i = 0; i < range; ++i) {
        auto found = lists.find(first + static_cast<GLuint>(i));
        if (found == lists.end()) continue;
        FlushStream();
        if (found->second.buffer) es.DeleteBuffers(1, &found->second.buffer);
        if (found->second.vertexArray) es.DeleteVertexArrays(1, &found->second.vertexArray);
        lists.erase(found);
    }
}

// ---------------------------------------------------------------- arrays

void Layer::ReadArrays(GLint index, float* position, float* normalOut, float* colourOut, float* texOut) {
    const auto element = [index](const ClientArray& a) {
        // A stride of 0 means tightly packed: three floats give 12 bytes, so element 5 starts at
        // byte 60.
        const size_t stride = a.stride ? static_cast<size_t>(a.stride) : TypeSize(a.type) * static_cast<size_t>(a.size);
        return static_cast<const unsigned char*>(a.pointer) + stride * static_cast<size_t>(index);
    };
    // Components the array lacks keep GL's defaults: two-component positions get z = 0 and w = 1.
    position[0] = position[1] = position[2] = 0.0f;
    position[3] = 1.0f;
    const unsigned char* p = element(vertexArray);
    for (GLint i = 0; i < vertexArray.size && i < 4; ++i)
        position[i] = ReadComponent(p + i * TypeSize(vertexArray.type), vertexArray.type, false);
    if (normalArray.enabled) {
        const unsigned char* n = element(normalArray);
        for (int i = 0; i < 3; ++i) normalOut[i] = ReadComponent(n + i * TypeSize(normalArray.type), normalArray.type, true);
    }
    if (colourArray.enabled) {
        const unsigned char* c = element(colourArray);
        // A three-component colour is opaque.
        colourOut[3] = 1.0f;
        for (GLint i = 0; i < colourArray.size && i < 4; ++i)
            colourOut[i] = ReadComponent(c + i * TypeSize(colourArray.type), colourArray.type, true);
    }
    if (texCoordArray.enabled) {
        const unsigned char* t = element(texCoordArray);
        texOut[2] = 0.0f;
        texOut[3] = 1.0f;
        texOut[1] = 0.0f;
        for (GLint i = 0; i < texCoordArray.size && i < 4; ++i)
            texOut[i] = ReadComponent(t + i * TypeSize(texCoordArray.type), texCoordArray.type, false);
    }
}

// Returns a GPU copy of one client array and leaves it bound to GL_ARRAY_BUFFER, which DrawArrays
// needs for the VertexAttribPointer call that follows. The array is hashed at each call, but
// uploaded only if its bytes have changed. At least one element is required.
GLuint Layer::CachedBuffer(const ClientArray& a, GLint elements, size_t elementBytes) {
    const size_t stride = a.stride ? static_cast<size_t>(a.stride) : elementBytes;
    // The last element counts without the gap after it: 100 elements of 12 bytes at stride 24 take
    // 24 * 99 + 12 = 2388 bytes. Reading a full stride there could run past the client's memory
    // when arrays are interleaved.
    const size_t bytes = stride * static_cast<size_t>(elements - 1) + elementBytes;
    // Keyed by where the bytes are and how many; checked by their hash, so a
    // changed array (or a new one at the same place) is uploaded afresh.
    CachedArray& entry = arrayCache_[{a.pointer, bytes}];
    const uint64_t hash = Hash(a.pointer, bytes);
    // A rising use number stands in for a clock; TrimArrayCache drops the entry with the lowest.
    entry.lastUse = ++arrayUse_;
    if (!entry.buffer) es.GenBuffers(1, &entry.buffer);
    es.BindBuffer(GL_ARRAY_BUFFER, entry.buffer);
    if (entry.bytes != bytes || entry.hash != hash) {
        arrayCacheBytes_ += bytes;
        arrayCacheBytes_ -= entry.bytes;
        if (entry.bytes == bytes)
            es.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), a.pointer);
        else
            es.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), a.pointer, GL_DYNAMIC_DRAW);
        entry.bytes = bytes;
        entry.hash = hash;
    }
    return entry.buffer;
}

// Deletes the least recently used buffers until the total is within the limit. DrawArrays calls it
// after drawing, so a buffer is not removed between its setup and its draw; the next draw sets its
// pointers afresh.
void Layer::TrimArrayCache() {
    while (arrayCacheBytes_ > kArrayCacheBytes && !arrayCache_.empty()) {
        auto oldest = arrayCache_.begin();
        for (auto it = arrayCache_.begin(); it != arrayCache_.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        arrayCacheBytes_ -= oldest->second.bytes;
        es.DeleteBuffers(1, &oldest->second.buffer);
        arrayCache_.erase(oldest);
    }
}

// Large triangle arrays are drawn from cached buffers; the rest goes vertex by vertex through
// Begin, Vertex and End, which also records into a list being compiled. Empty or negative ranges,
// or a missing position array, draw nothing.
void Layer::DrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (count <= 0 || first < 0 || !vertexArray.enabled || !vertexArray.pointer) return;
    const bool plain = [&] {
        // At 64 vertices or fewer, joining the batch is preferred to a draw call with its own
        // setup. Only triangles qualify, as other modes may need taking apart first.
        if (compiling || mode != GL_TRIANGLES || static_cast<size_t>(count) <= kStreamLimit) return false;
        const ClientArray* all[] = {&vertexArray, &normalArray, &colourArray, &texCoordArray};
        for (const ClientArray* a : all)
            if (a->enabled && a->type != GL_FLOAT && !(a == &colourArray && a->type == GL_UNSIGNED_BYTE)) return false;
        return vertexArray.size >= 2;
    }();
    if (!plain) {
        // Vertex by vertex, as glArrayElement would; the current values stay.
        float keepColour[4], keepNormal[3], keepTex[4];
        // ReadArrays writes into the layer's current values, so they are saved here and put back
        // after End.
        std::memcpy(keepColour, colour, sizeof colour);
        std::memcpy(keepNormal, normal, sizeof normal);
        std::memcpy(keepTex, tex, sizeof tex);
        Begin(mode);
        for (GLint i = first; i < first + count; ++i) {
            float p[4];
            ReadArrays(i, p, normal, colour, tex);
            if (compiling) {
                if (normalArray.enabled) {
                    // CompileVertex takes attributes from the list's last values, so they must be
                    // copied there before the call to Vertex.
                    std::memcpy(compileList->lastNormal, normal, sizeof normal);
                    listSet |= kHasNormal;
                }
                if (colourArray.enabled) {
                    std::memcpy(compileList->lastColour, colour, sizeof colour);
                    listSet |= kHasColour;
                }
                if (texCoordArray.enabled) {
                    std::memcpy(compileList->lastTex, tex, sizeof compileList->lastTex);
                    listSet |= kHasTex;
                }
            }
            Vertex(p[0], p[1], p[2], p[3]);
        }
        End();
        std::memcpy(colour, keepColour, sizeof colour);
        std::memcpy(normal, keepNormal, sizeof normal);
        std::memcpy(tex, keepTex, sizeof tex);
        return;
    }
    FlushStream();
    Program& p = Use(ShaderKey(false, GL_TRIANGLES));
    UploadMatrices(p);
    if (!arrayVertexArray_) es.GenVertexArrays(1, &arrayVertexArray_);
    BindVertexArray(arrayVertexArray_);
    // Buffers hold the arrays from element 0, not from first, so that first can be passed to the
    // draw unchanged.
    const GLint elements = first + count;
    const struct {
        const ClientArray* array;
        GLuint location;
        GLint size;
        uint32_t bit;
    } attributes[] = {{&vertexArray, kPosition, vertexArray.size, 0},
                      {&normalArray, kNormal, 3, kHasNormal},
                      {&colourArray, kColour, colourArray.size, kHasColour},
                      {&texCoordArray, kTexCoord, texCoordArray.size, kHasTex}};
    uint32_t perVertex = 0;
    for (const auto& a : attributes) {
        if (!a.array->enabled || !a.array->pointer) {
            // The vertex array object is shared by these draws and remembers arrays enabled by an
            // earlier one, so unused ones must be switched off for the constant values to apply.
            if (a.location != kPosition) es.DisableVertexAttribArray(a.location);
            continue;
        }
        const size_t elementBytes = TypeSize(a.array->type) * static_cast<size_t>(a.size);
        CachedBuffer(*a.array, elements, elementBytes);
        // Only unsigned bytes, which the test above admits for colours alone, are scaled to 0..1;
        // floats go as they are.
        es.VertexAttribPointer(a.location, a.size, a.array->type, a.array->type == GL_UNSIGNED_BYTE,
                               a.array->stride, nullptr);
        es.EnableVertexAttribArray(a.location);
        perVertex |= a.bit;
    }
    SetConstantAttributes(perVertex);
    es.DrawArrays(GL_TRIANGLES, first, count);
    // Comes last, since the buffers just bound are still needed by the draw above.
    TrimArrayCache();
}

// Indexed draws take the vertex-by-vertex route whatever their size: each index is read, its
// element fetched with ReadArrays and handed to Vertex, so a vertex used by several triangles is
// transformed each time. The current attributes are saved first and restored at the end, because
// ReadArrays overwrites them.
void Layer::DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    if (count <= 0 || !vertexArray.enabled || !vertexArray.pointer || !indices) return;
    float keepColour[4], keepNormal[3], keepTex[4];
    std::memcpy(keepColour, colour, sizeof colour);
    std::memcpy(keepNormal, normal, sizeof normal);
    std::memcpy(keepTex, tex, sizeof tex);
    Begin(mode);
    for (GLsizei i = 0; i < count; ++i) {
        GLint index = 0;
        // Index types other than byte and short are read as 32-bit unsigned.
        if (type == GL_UNSIGNED_BYTE)
            index = static_cast<const GLubyte*>(indices)[i];
        else if (type == GL_UNSIGNED_SHORT)
            index = static_cast<const GLushort*>(indices)[i];
        else
            index = static_cast<GLint>(static_cast<const GLuint*>(indices)[i]);
        float p[4];
        ReadArrays(index, p, normal, colour, tex);
        Vertex(p[0], p[1], p[2], p[3]);
    }
    End();
    std::memcpy(colour, keepColour, sizeof colour);
    std::memcpy(normal, keepNormal, sizeof normal);
    std::memcpy(tex, keepTex, sizeof tex);
}

}  // namespace gl11
