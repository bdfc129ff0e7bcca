// The recording GL/GLU stand-in; see gl_recorder.h.
#include "support/gl_recorder.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <sstream>

namespace glrec {
namespace {

// Where glDrawArrays and glDrawElements read one attribute.
struct ClientArray {
    // Client arrays start switched off, as in a fresh GL context. The flag is independent of the
    // pointer fields, so a draw uses an array only when it is enabled and has a pointer.
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    // Zero means tightly packed. Element works out the real step from size and type, so the zero
    // is kept here as given.
    GLsizei stride = 0;
    // Not owned and not copied: the memory is read when a draw runs, so it must still be alive and
    // filled by then.
    const void* pointer = nullptr;
};

// Everything the fake GL remembers, in one object reached through R(). The log (calls, primitives)
// says what happened, state models the current GL state, and the remaining fields support display
// lists and client arrays. The arrays sit outside state on purpose: rolling state back at
// glEndList leaves them as they are.
struct Recorder {
    std::vector<Call> calls;
    std::vector<Primitive> primitives;
    State state;
    // True between glBegin and glEnd. AddVertex drops vertices that arrive while it is false.
    bool inBegin = false;
    // Counts two kinds of misuse: popping the last matrix of a stack, and a glBegin inside an open
    // glBegin.
    int stackErrors = 0;
    // Names start at 1 because 0 is GL's default texture, which glGenTextures must not hand out.
    GLuint nextTexture = 1;
    // Starts at 1 since 0 is not a valid list name. Reset leaves this counter alone.
    GLuint nextList = 1;

    // Display lists: each compiled list is the calls made into it, kept as
    // closures that make the same calls again.
    std::map<GLuint, std::vector<std::function<void()>>> lists;
    bool compiling = false;  // between glNewList and glEndList
    // The list named by glNewList, and 0 again after glEndList. Log copies it into a call only
    // while compiling is true.
    GLuint compilingList = 0;
    GLenum compileMode = GL_COMPILE;
    // The list under construction. It moves into lists only at glEndList, so until then calling
    // the same name still runs its earlier contents.
    std::vector<std::function<void()>> compiled;
    // GL_COMPILE runs the calls for the log and then undoes what they did.
    State stateBeforeList;
    // How many primitives existed at glNewList. Those past this count were drawn by the list and
    // are cut off again after GL_COMPILE.
    size_t primitivesBeforeList = 0;
    bool inBeginBeforeList = false;
    int stackErrorsBeforeList = 0;
    size_t firstCallOfList = 0;
    int replaying = 0;   // glCallList depth: replayed calls are not compiled again
    std::string via;     // marks the calls a list or an array draw makes

    ClientArray vertexArray, normalArray, colorArray, texCoordArray;
};

// Built on first use, so a GL call made from another file's static initialiser still finds a
// constructed recorder.
Recorder& R() {
    static Recorder recorder;
    return recorder;
}

// Appends one entry and returns its index, not a reference, because later calls may reallocate the
// vector. Arguments are held as double: enums and ints are exact, while a float such as 0.1f shows
// up as its nearest float value and not as 0.1.
size_t Log(const char* name, std::initializer_list<double> args) {
    Call call;
    call.name = name;
    call.args.assign(args.begin(), args.end());
    call.via = R().via;
    // This also marks calls replayed by a glCallList made during compilation, as they run while
    // the outer list is open.
    if (R().compiling) call.compiledInto = R().compilingList;
    R().calls.push_back(std::move(call));
    return R().calls.size() - 1;
}

// The head arguments, then `count` values of a float or double array.
template <typename T>
size_t LogArray(const char* name, std::initializer_list<double> head, const T* values, int count) {
    // The values are appended through the index, after the head arguments, so glLightfv logs
    // light, pname and then the vector.
    size_t index = Log(name, head);
    // A null array logs just the head arguments.
    for (int i = 0; values && i < count; ++i) R().calls[index].args.push_back(values[i]);
    return index;
}

// Keeps a call made while a display list is being compiled (not the calls
// a list being called makes: those belong to that list).
void Compile(std::function<void()> call) {
    Recorder& r = R();
    // The depth check matters when a list being compiled calls another one: the outer list keeps
    // the single glCallList, and without the check it would also keep each call the inner list
    // replays, running them twice later.
    if (r.compiling && r.replaying == 0) r.compiled.push_back(std::move(call));
}

// Picks the stack that matrix calls act on. A mode other than projection or texture falls to
// modelview. The reference is to the live stack, so callers change the model directly.
std::vector<Matrix>& CurrentStack() {
    State& s = R().state;
    if (s.matrixMode == GL_PROJECTION) return s.projection;
    if (s.matrixMode == GL_TEXTURE) return s.textureMatrix;
    return s.modelview;
}

// Multiplies on the right, as GL does, so the transform given last is applied to a vertex first.
// After glTranslatef(5, 0, 0) and glScalef(2, 2, 2), x = 1 is scaled to 2 and then moved to 7.
void MultCurrent(const Matrix& m) {
    Matrix& top = CurrentStack().back();
    top = top * m;
}

template <typename T>
Matrix FromArray(const T* v) {
    // The source is read in GL's column-major order, which is also how Matrix stores its 16
    // values, so no transposing is needed.
    Matrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = v[i];
    return m;
}

Matrix Translation(double x, double y, double z) {
    // Relies on a new Matrix being the identity, as Scaling and Ortho do; only the entries that
    // differ are written. Elements 12 to 14 are the fourth column, where a column-major matrix
    // holds its translation.
    Matrix m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

Matrix Scaling(double x, double y, double z) {
    Matrix m;
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

Matrix Rotation(double angle, double x, double y, double z) {
    Matrix m;
    double length = std::sqrt(x * x + y * y + z * z);
    if (length <= 1.0e-4) return m;  // Mesa leaves the matrix alone
    x /= length;
    y /= length;
    z /= length;
    // GL passes degrees and the maths functions take radians. With 90 degrees about z, c is 0 and
    // s is 1, so m[1] is 1 and m[4] is -1, and the point (1, 0, 0) turns to (0, 1, 0).
    double radians = angle * M_PI / 180.0;
    double c = std::cos(radians), s = std::sin(radians), k = 1.0 - c;
    m.m[0] = x * x * k + c;
    m.m[1] = y * x * k + z * s;
    m.m[2] = x * z * k - y * s;
    m.m[4] = x * y * k - z * s;
    m.m[5] = y * y * k + c;
    m.m[6] = y * z * k + x * s;
    m.m[8] = x * z * k + y * s;
    m.m[9] = y * z * k - x * s;
    m.m[10] = z * z * k + c;
    return m;
}

Matrix Ortho(double l, double r, double b, double t, double n, double f) {
    Matrix m;
    // Maps the box to -1..1 on each axis. For l = 0 and r = 800 the scale is 0.0025 and the shift
    // -1, so x = 0 gives -1 and x = 800 gives 1. A bottom of 600 with a top of 0 makes the y scale
    // negative, which puts y = 0 at the top.
    m.m[0] = 2.0 / (r - l);
    m.m[5] = 2.0 / (t - b);
    // Negative because the eye looks along -z: a point at z = -n must land on -1 and one at z = -f
    // on 1.
    m.m[10] = -2.0 / (f - n);
    m.m[12] = -(r + l) / (r - l);
    m.m[13] = -(t + b) / (t - b);
    m.m[14] = -(f + n) / (f - n);
    return m;
}

Matrix Frustum(double l, double r, double b, double t, double n, double f) {
    Matrix m;
    m.m[0] = 2.0 * n / (r - l);
    m.m[5] = 2.0 * n / (t - b);
    m.m[8] = (r + l) / (r - l);
    m.m[9] = (t + b) / (t - b);
    m.m[10] = -(f + n) / (f - n);
    // Copies -z into w, so the divide in Matrix::Point shrinks far points. With n = 1 and f = 100,
    // z = -1 comes out at depth -1 and z = -100 at depth 1. This is also why m[15] has to be
    // cleared from the identity's 1.
    m.m[11] = -1.0;
    m.m[14] = -2.0 * f * n / (f - n);
    m.m[15] = 0.0;
    return m;
}

// Keeps an explicit entry for off as well as on. State::IsEnabled needs the difference, since a
// capability without an entry falls back to its GL default.
void SetEnabled(GLenum cap, bool on) { R().state.enabled[cap] = on; }

void AddVertex(float x, float y, float z, float w) {
    Recorder& r = R();
    // A vertex outside glBegin and glEnd adds no geometry, though its caller has logged it. The
    // empty check covers ClearLog being called inside an open glBegin: inBegin is still true then,
    // but there is no primitive left to add to.
    if (!r.inBegin || r.primitives.empty()) return;
    Vertex v;
    v.position = {x, y, z, w};
    // Normal, texture coordinate and colour are copied at the moment of the vertex, so changing
    // them later affects only the vertices that follow.
    v.normal = r.state.normal;
    v.texCoord = r.state.texCoord;
    v.color = r.state.color;
    r.primitives.back().vertices.push_back(v);
}

// The single place where the current colour changes. Values are stored as given, without clamping
// to 0..1.
void SetColor(float red, float green, float blue, float alpha) { R().state.color = {red, green, blue, alpha}; }

// How many floats a pname's vector holds. The fv calls copy and log this many from the caller's
// pointer, so a new four-value pname has to be added here, or only its first value is seen. Single
// values such as GL_SHININESS take the default.
int VectorSize(GLenum pname) {
    switch (pname) {
        case GL_AMBIENT:
        case GL_DIFFUSE:
        case GL_SPECULAR:
        case GL_EMISSION:
        case GL_POSITION:
        case GL_AMBIENT_AND_DIFFUSE:
        case GL_OBJECT_PLANE:
        case GL_EYE_PLANE:
        case GL_TEXTURE_ENV_COLOR:
        case GL_LIGHT_MODEL_AMBIENT:
            return 4;
        case GL_SPOT_DIRECTION:
            return 3;
        default:
            return 1;
    }
}

void LightVector(GLenum light, GLenum pname, const float* v) {
    // Just the diffuse colour of light 0 is modelled. Other lights and parameters can be found in
    // the log alone.
    if (light == GL_LIGHT0 && pname == GL_DIFFUSE) R().state.lightDiffuse = {v[0], v[1], v[2], v[3]};
}

void MaterialVector(GLenum face, GLenum pname, const float* v) {
    // A change for GL_BACK alone is ignored, as the model holds one diffuse colour, that of front
    // faces.
    if ((face == GL_FRONT || face == GL_FRONT_AND_BACK) && (pname == GL_DIFFUSE || pname == GL_AMBIENT_AND_DIFFUSE))
        R().state.materialDiffuse = {v[0], v[1], v[2], v[3]};
}

void TexGenMode(GLenum coord, GLenum pname, double value) {
    // The plane vectors arrive through the same glTexGen calls and must not be taken for a mode.
    if (pname != GL_TEXTURE_GEN_MODE) return;
    // The mode passed through a float or double on its way here. GL enums are small whole numbers
    // that both hold exactly, so the cast gives back the same enum.
    if (coord == GL_S) R().state.texGenModeS = static_cast<GLenum>(value);
    if (coord == GL_T) R().state.texGenModeT = static_cast<GLenum>(value);
}

// Answers glGet* from the model. Returns the number of values written.
int GetValues(GLenum pname, double* out) {
    // Writes at most 16 values, so out must have room for a whole matrix; glGetFloatv and its
    // siblings size their buffers by this.
    const State& s = R().state;
    switch (pname) {
        case GL_MODELVIEW_MATRIX:
            for (int i = 0; i < 16; ++i) out[i] = s.Modelview().m[i];
            return 16;
        case GL_PROJECTION_MATRIX:
            for (int i = 0; i < 16; ++i) out[i] = s.Projection().m[i];
            return 16;
        case GL_VIEWPORT:
            for (int i = 0; i < 4; ++i) out[i] = s.viewport[i];
            return 4;
        case GL_CURRENT_COLOR:
            for (int i = 0; i < 4; ++i) out[i] = s.color[i];
            return 4;
        case GL_COLOR_CLEAR_VALUE:
            for (int i = 0; i < 4; ++i) out[i] = s.clearColor[i];
            return 4;
        case GL_TEXTURE_BINDING_2D:
            out[0] = s.texture2D;
            return 1;
        case GL_MATRIX_MODE:
            out[0] = s.matrixMode;
            return 1;
        case GL_BLEND_SRC:
            out[0] = s.blendSrc;
            return 1;
        case GL_BLEND_DST:
            out[0] = s.blendDst;
            return 1;
        case GL_LINE_WIDTH:
            out[0] = s.lineWidth;
            return 1;
        case GL_MODELVIEW_STACK_DEPTH:
            // The size counts the bottom matrix, so a stack without any push has depth 1, as GL
            // reports it.
            out[0] = static_cast<double>(s.modelview.size());
            return 1;
        case GL_PROJECTION_STACK_DEPTH:
            out[0] = static_cast<double>(s.projection.size());
            return 1;
        case GL_READ_BUFFER:
            out[0] = s.readBuffer;
            return 1;
        case GL_MAX_TEXTURE_SIZE:
            // A fixed answer, so code that picks texture sizes by this limit behaves the same on
            // each machine.
            out[0] = 4096;
            return 1;
        default:
            // A pname without a case gives one zero, so the caller's variable is set rather than
            // left uninitialised.
            out[0] = 0;
            return 1;
    }
}

// Values per pixel, used by glReadPixels to size a row. One-value formats such as GL_LUMINANCE or
// GL_DEPTH_COMPONENT take the default.
int Components(GLenum format) {
    switch (format) {
        case GL_RGB:
        case GL_BGR:
            return 3;
        case GL_RGBA:
        case GL_BGRA:
            return 4;
        case GL_LUMINANCE_ALPHA:
            return 2;
        default:
            return 1;
    }
}

int TypeSize(GLenum type) {
    switch (type) {
        case GL_FLOAT:
        case GL_UNSIGNED_INT:
        case GL_INT:
            return 4;
        case GL_UNSIGNED_SHORT:
        case GL_SHORT:
            return 2;
        default:
            return 1;
    }
}

}  // namespace

// Element (row, col) is at m[col * 4 + row]. The product applies right first and then this matrix,
// which is what MultCurrent depends on.
Matrix Matrix::operator*(const Matrix& right) const {
    Matrix out;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * right.m[col * 4 + k];
            out.m[col * 4 + row] = sum;
        }
    return out;
}

// Transforms a position with the perspective divide. For an affine matrix w is 1 and the divide
// changes nothing.
std::array<double, 3> Matrix::Point(double x, double y, double z) const {
    double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    // A point with w = 0 has no finite position; its undivided coordinates are returned instead of
    // infinities.
    if (w == 0.0) w = 1.0;
    return {(m[0] * x + m[4] * y + m[8] * z + m[12]) / w, (m[1] * x + m[5] * y + m[9] * z + m[13]) / w,
            (m[2] * x + m[6] * y + m[10] * z + m[14]) / w};
}

// Uses the upper 3 x 3 part only, so translation has no effect. The result is not normalised: a
// matrix scaling by 2 doubles the length.
std::array<double, 3> Matrix::Direction(double x, double y, double z) const {
    return {m[0] * x + m[4] * y + m[8] * z, m[1] * x + m[5] * y + m[9] * z, m[2] * x + m[6] * y + m[10] * z};
}

// Compares element by element, and a difference equal to the tolerance still passes.
bool Matrix::Near(const Matrix& other, double tolerance) const {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m[i] - other.m[i]) > tolerance) return false;
    return true;
}

bool State::IsEnabled(GLenum cap) const {
    // Uses find because operator[] would insert an entry and is not allowed on a const map.
    auto it = enabled.find(cap);
    if (it != enabled.end()) return it->second;
    return cap == GL_DITHER || cap == GL_MULTISAMPLE;  // GL's only caps on at start
}

// Sphere mapping needs both coordinates generated and both set to the sphere mode; one axis alone
// does not count.
bool State::SphereMap() const {
    return IsEnabled(GL_TEXTURE_GEN_S) && IsEnabled(GL_TEXTURE_GEN_T) && texGenModeS == GL_SPHERE_MAP &&
           texGenModeT == GL_SPHERE_MAP;
}

// Uses the modelview saved at this primitive's glBegin, so the answer holds after the program has
// popped or replaced its matrices. An index past the end throws std::out_of_range.
std::array<double, 3> Primitive::EyePosition(size_t i) const {
    const Vertex& v = vertices.at(i);
    return state.Modelview().Point(v.position[0], v.position[1], v.position[2]);
}

// The mean of the vertices in eye space, not the middle of their bounding box: a vertex sent twice
// weighs twice.
std::array<double, 3> Primitive::EyeCentre() const {
    std::array<double, 3> sum{0, 0, 0};
    // Without vertices there is nothing to average, so the model's origin is used, which also
    // avoids a division by zero.
    if (vertices.empty()) return state.Modelview().Point(0, 0, 0);
    for (size_t i = 0; i < vertices.size(); ++i) {
        auto p = EyePosition(i);
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
    }
    for (int k = 0; k < 3; ++k) sum[k] /= static_cast<double>(vertices.size());
    return sum;
}

// Starts a test from default GL state and an empty log. Texture names start again at 1. A list
// still being compiled is dropped unfinished, and a glEndList after that is merely logged.
void Reset() {
    Recorder& r = R();
    r.calls.clear();
    r.primitives.clear();
    r.state = State();
    r.inBegin = false;
    r.stackErrors = 0;
    r.nextTexture = 1;
    // Display lists outlive a reset, as a context's lists outlive any state
    // change; their names keep counting so no list is named twice.
    r.compiling = false;
    r.compiled.clear();
    r.replaying = 0;
    r.via.clear();
    r.vertexArray = r.normalArray = r.colorArray = r.texCoordArray = ClientArray();
}

// Forgets what was logged but keeps the GL state, lists and arrays, so a test can set up first and
// then look at the calls of one step.
void ClearLog() {
    R().calls.clear();
    R().primitives.clear();
    R().stackErrors = 0;
}

// These return the live containers, not copies. They grow with later GL calls, which may also move
// their elements, so indices are safer to hold than references to entries.
const std::vector<Call>& Calls() { return R().calls; }
const std::vector<Primitive>& Primitives() { return R().primitives; }
const State& Current() { return R().state; }
int StackErrors() { return R().stackErrors; }

// Indices into Calls() in call order. Names must match exactly: glColor3f does not find
// glColor3fv.
std::vector<size_t> Find(const std::string& name) {
    std::vector<size_t> out;
    for (size_t i = 0; i < R().calls.size(); ++i)
        if (R().calls[i].name == name) out.push_back(i);
    return out;
}

size_t Count(const std::string& name) { return Find(name).size(); }

// Searches from the given index, that one included; pass the last hit plus 1 to go on. When
// nothing is found the result is Calls().size(), so compare with that before using it as an index.
size_t Next(const std::string& name, size_t from) {
    for (size_t i = from; i < R().calls.size(); ++i)
        if (R().calls[i].name == name) return i;
    return R().calls.size();
}

// Prints the half-open range [first, last), one call per line, such as "3: glVertex2f(1, 2)". A
// last beyond the log is cut back, so any large number means up to the end, and first >= last
// gives an empty string.
std::string Dump(size_t first, size_t last) {
    std::ostringstream out;
    const auto& calls = R().calls;
    if (last > calls.size()) last = calls.size();
    for (size_t i = first; i < last; ++i) {
        out << i << ": " << calls[i].name << "(";
        for (size_t k = 0; k < calls[i].args.size(); ++k) out << (k ? ", " : "") << calls[i].args[k];
        out << ")\n";
    }
    return out.str();
}

// The pointers lead into the recorder's own vector. A later glBegin may reallocate it, and
// ClearLog or Reset empties it, so use them before either happens.
std::vector<const Primitive*> PrimitivesOf(GLenum mode) {
    std::vector<const Primitive*> out;
    for (const Primitive& p : R().primitives)
        if (p.mode == mode) out.push_back(&p);
    return out;
}

}  // namespace glrec

using glrec::Log;
using glrec::LogArray;
using glrec::R;

// The first line of every call a display list can hold: while a list is
// being compiled, the call is kept in it (arrays by value).
#define GLREC_LIST(call) glrec::Compile([=] { call; })
// Copies the array because the caller may change or free it before the list is called. The lambda
// captures that copy, and the call passed in must name it kept. The copy is made only while
// compiling, so normal calls do not pay for it.
#define GLREC_LIST_ARRAY(type, values, count, call)                                   \
    do {                                                                           \
        if (R().compiling) {                                                       \
            std::vector<type> kept(values, (values) + (count));                    \
            glrec::Compile([=] { call; });                                         \
        }                                                                          \
    } while (false)

// ---- primitives and vertex attributes ----

void GLAPIENTRY glBegin(GLenum mode) {
    // The closure calls the public entry point again, so a replay is logged and modelled afresh,
    // with the matrices and state current at that time.
    GLREC_LIST(glBegin(mode));
    size_t index = Log("glBegin", {double(mode)});
    glrec::Recorder& r = R();
    // The nested glBegin is counted but still opens a primitive, so later vertices go to the new
    // one.
    if (r.inBegin) ++r.stackErrors;
    glrec::Primitive p;
    p.mode = mode;
    // A full copy of the state, matrices included. Later checks can ask what was enabled or bound
    // for this primitive although the program has since changed it.
    p.state = r.state;
    p.beginCall = index;
    // Equal to beginCall until glEnd arrives, which marks a primitive that was never closed.
    p.endCall = index;
    r.primitives.push_back(std::move(p));
    // Links the log entry to its primitive. The entry is reached by index, since r.calls owns it.
    r.calls[index].primitive = static_cast<int>(r.primitives.size() - 1);
    r.inBegin = true;
}

void GLAPIENTRY glEnd() {
    GLREC_LIST(glEnd());
    size_t index = Log("glEnd", {});
    glrec::Recorder& r = R();
    // A glEnd without an open glBegin is logged but closes nothing, so the last primitive keeps
    // its real endCall.
    if (r.inBegin && !r.primitives.empty()) {
        r.primitives.back().endCall = index;
        r.calls[index].primitive = static_cast<int>(r.primitives.size() - 1);
    }
    r.inBegin = false;
}

void GLAPIENTRY glVertex2f(GLfloat x, GLfloat y) {
    GLREC_LIST(glVertex2f(x, y));
    Log("glVertex2f", {x, y}); glrec::AddVertex(x, y, 0, 1);
}
void GLAPIENTRY glVertex2i(GLint x, GLint y) {
    GLREC_LIST(glVertex2i(x, y));
    Log("glVertex2i", {double(x), double(y)});
    // Missing coordinates get GL's defaults, z = 0 and w = 1, while the log keeps just the
    // arguments the program passed.
    glrec::AddVertex(float(x), float(y), 0, 1);
}
void GLAPIENTRY glVertex2d(GLdouble x, GLdouble y) {
    GLREC_LIST(glVertex2d(x, y));
    Log("glVertex2d", {x, y}); glrec::AddVertex(float(x), float(y), 0, 1);
}
void GLAPIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    GLREC_LIST(glVertex3f(x, y, z));
    Log("glVertex3f", {x, y, z}); glrec::AddVertex(x, y, z, 1);
}
void GLAPIENTRY glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    GLREC_LIST(glVertex3d(x, y, z));
    Log("glVertex3d", {x, y, z});
    glrec::AddVertex(float(x), float(y), float(z), 1);
}
void GLAPIENTRY glVertex3fv(const GLfloat* v) {
    GLREC_LIST_ARRAY(GLfloat, v, 3, glVertex3fv(kept.data()));
    LogArray("glVertex3fv", {}, v, 3); glrec::AddVertex(v[0], v[1], v[2], 1);
}

void GLAPIENTRY glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    GLREC_LIST(glNormal3f(x, y, z));
    // Stored as given, without normalising, even when GL_NORMALIZE is enabled.
    Log("glNormal3f", {x, y, z}); R().state.normal = {x, y, z};
}
void GLAPIENTRY glNormal3fv(const GLfloat* v) {
    GLREC_LIST_ARRAY(GLfloat, v, 3, glNormal3fv(kept.data()));
    LogArray("glNormal3fv", {}, v, 3); R().state.normal = {v[0], v[1], v[2]};
}

void GLAPIENTRY glTexCoord2f(GLfloat s, GLfloat t) {
    GLREC_LIST(glTexCoord2f(s, t));
    Log("glTexCoord2f", {s, t}); R().state.texCoord = {s, t, 0, 1};
}
void GLAPIENTRY glTexCoord2fv(const GLfloat* v) {
    GLREC_LIST_ARRAY(GLfloat, v, 2, glTexCoord2fv(kept.data()));
    LogArray("glTexCoord2fv", {}, v, 2);
    // The unset coordinates r and q take GL's defaults, 0 and 1.
    R().state.texCoord = {v[0], v[1], 0, 1};
}

void GLAPIENTRY glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    GLREC_LIST(glColor3f(r, g, b));
    // The three-component colour calls set alpha to 1, so an alpha from an earlier glColor4f does
    // not linger.
    Log("glColor3f", {r, g, b}); glrec::SetColor(r, g, b, 1);
}
void GLAPIENTRY glColor3fv(const GLfloat* v) {
    GLREC_LIST_ARRAY(GLfloat, v, 3, glColor3fv(kept.data()));
    LogArray("glColor3fv", {}, v, 3); glrec::SetColor(v[0], v[1], v[2], 1);
}
void GLAPIENTRY glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    GLREC_LIST(glColor4f(r, g, b, a));
    Log("glColor4f", {r, g, b, a}); glrec::SetColor(r, g, b, a);
}
void GLAPIENTRY glColor4fv(const GLfloat* v) {
    GLREC_LIST_ARRAY(GLfloat, v, 4, glColor4fv(kept.data()));
    LogArray("glColor4fv", {}, v, 4); glrec::SetColor(v[0], v[1], v[2], v[3]);
}
void GLAPIENTRY glColor3ub(GLubyte r, GLubyte g, GLubyte b) {
    GLREC_LIST(glColor3ub(r, g, b));
    Log("glColor3ub", {double(r), double(g), double(b)});
    // Bytes map to 0..1 in the state, so 255 becomes 1 and 51 becomes 0.2. The log keeps the bytes
    // themselves.
    glrec::SetColor(r / 255.0f, g / 255.0f, b / 255.0f, 1);
}
void GLAPIENTRY glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    GLREC_LIST(glColor4ub(r, g, b, a));
    Log("glColor4ub", {double(r), double(g), double(b), double(a)});
    glrec::SetColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void GLAPIENTRY glRasterPos2f(GLfloat x, GLfloat y) {
    GLREC_LIST(glRasterPos2f(x, y));
    // Raster positions are not modelled; the log is the place to check them, and the coordinates
    // there are untransformed.
    Log("glRasterPos2f", {x, y});
}
void GLAPIENTRY glRasterPos2i(GLint x, GLint y) {
    GLREC_LIST(glRasterPos2i(x, y));
    Log("glRasterPos2i", {double(x), double(y)});
}

// ---- matrices ----

void GLAPIENTRY glMatrixMode(GLenum mode) {
    GLREC_LIST(glMatrixMode(mode));
    Log("glMatrixMode", {double(mode)}); R().state.matrixMode = mode;
}
void GLAPIENTRY glPushMatrix() {
    GLREC_LIST(glPushMatrix());
    Log("glPushMatrix", {});
    auto& stack = glrec::CurrentStack();
    // Duplicates the top, so the matrix in effect does not change until the next matrix call.
    // Passing push_back an element of its own vector is allowed, even when it reallocates.
    stack.push_back(stack.back());
}
void GLAPIENTRY glPopMatrix() {
    GLREC_LIST(glPopMatrix());
    Log("glPopMatrix", {});
    auto& stack = glrec::CurrentStack();
    // The last matrix stays, because CurrentStack().back() needs one at all times. The extra pop
    // is counted for StackErrors().
    if (stack.size() > 1)
        stack.pop_back();
    else
        ++R().stackErrors;
}
void GLAPIENTRY glLoadIdentity() {
    GLREC_LIST(glLoadIdentity());
    // Replaces the top of the current stack only; matrices pushed below it stay as they were.
    Log("glLoadIdentity", {}); glrec::CurrentStack().back() = glrec::Matrix();
}
void GLAPIENTRY glLoadMatrixf(const GLfloat* m) {
    GLREC_LIST_ARRAY(GLfloat, m, 16, glLoadMatrixf(kept.data()));
    LogArray("glLoadMatrixf", {}, m, 16); glrec::CurrentStack().back() = glrec::FromArray(m);
}
void GLAPIENTRY glLoadMatrixd(const GLdouble* m) {
    GLREC_LIST_ARRAY(GLdouble, m, 16, glLoadMatrixd(kept.data()));
    LogArray("glLoadMatrixd", {}, m, 16); glrec::CurrentStack().back() = glrec::FromArray(m);
}
void GLAPIENTRY glMultMatrixf(const GLfloat* m) {
    GLREC_LIST_ARRAY(GLfloat, m, 16, glMultMatrixf(kept.data()));
    LogArray("glMultMatrixf", {}, m, 16); glrec::MultCurrent(glrec::FromArray(m));
}
void GLAPIENTRY glMultMatrixd(const GLdouble* m) {
    GLREC_LIST_ARRAY(GLdouble, m, 16, glMultMatrixd(kept.data()));
    LogArray("glMultMatrixd", {}, m, 16); glrec::MultCurrent(glrec::FromArray(m));
}
void GLAPIENTRY glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    GLREC_LIST(glTranslatef(x, y, z));
    Log("glTranslatef", {x, y, z}); glrec::MultCurrent(glrec::Translation(x, y, z));
}
void GLAPIENTRY glTranslated(GLdouble x, GLdouble y, GLdouble z) {
    GLREC_LIST(glTranslated(x, y, z));
    Log("glTranslated", {x, y, z}); glrec::MultCurrent(glrec::Translation(x, y, z));
}
void GLAPIENTRY glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    GLREC_LIST(glRotatef(angle, x, y, z));
    Log("glRotatef", {angle, x, y, z});
    glrec::MultCurrent(glrec::Rotation(angle, x, y, z));
}
void GLAPIENTRY glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
    GLREC_LIST(glRotated(angle, x, y, z));
    Log("glRotated", {angle, x, y, z});
    glrec::MultCurrent(glrec::Rotation(angle, x, y, z));
}
void GLAPIENTRY glScalef(GLfloat x, GLfloat y, GLfloat z) {
    GLREC_LIST(glScalef(x, y, z));
    Log("glScalef", {x, y, z}); glrec::MultCurrent(glrec::Scaling(x, y, z));
}
void GLAPIENTRY glScaled(GLdouble x, GLdouble y, GLdouble z) {
    GLREC_LIST(glScaled(x, y, z));
    Log("glScaled", {x, y, z}); glrec::MultCurrent(glrec::Scaling(x, y, z));
}
void GLAPIENTRY glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    GLREC_LIST(glOrtho(l, r, b, t, n, f));
    Log("glOrtho", {l, r, b, t, n, f});
    // All three arguments are multiplied in at once on top of the current matrix, so programs
    // normally load the identity first.
    glrec::MultCurrent(glrec::Ortho(l, r, b, t, n, f));
}
void GLAPIENTRY glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    GLREC_LIST(glFrustum(l, r, b, t, n, f));
    Log("glFrustum", {l, r, b, t, n, f});
    glrec::MultCurrent(glrec::Frustum(l, r, b, t, n, f));
}

// ---- capabilities and fixed state ----

void GLAPIENTRY glEnable(GLenum cap) {
    GLREC_LIST(glEnable(cap));
    Log("glEnable", {double(cap)}); glrec::SetEnabled(cap, true);
}
void GLAPIENTRY glDisable(GLenum cap) {
    GLREC_LIST(glDisable(cap));
    Log("glDisable", {double(cap)}); glrec::SetEnabled(cap, false);
}
GLboolean GLAPIENTRY glIsEnabled(GLenum cap) {
    Log("glIsEnabled", {double(cap)});
    // Queries are not kept in a display list: GL answers them at once, even while one is being
    // compiled.
    return R().state.IsEnabled(cap) ? GL_TRUE : GL_FALSE;
}
void GLAPIENTRY glBlendFunc(GLenum src, GLenum dst) {
    GLREC_LIST(glBlendFunc(src, dst));
    Log("glBlendFunc", {double(src), double(dst)});
    R().state.blendSrc = src;
    R().state.blendDst = dst;
}
void GLAPIENTRY glAlphaFunc(GLenum func, GLclampf ref) {
    GLREC_LIST(glAlphaFunc(func, ref));
    // Calls like this one, glScissor and glShadeModel have no field in State, so tests must look
    // for them in the log.
    Log("glAlphaFunc", {double(func), ref});
}
void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    GLREC_LIST(glViewport(x, y, w, h));
    Log("glViewport", {double(x), double(y), double(w), double(h)});
    R().state.viewport = {x, y, w, h};
}
void GLAPIENTRY glScissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    GLREC_LIST(glScissor(x, y, w, h));
    Log("glScissor", {double(x), double(y), double(w), double(h)});
}
void GLAPIENTRY glClear(GLbitfield mask) {
    GLREC_LIST(glClear(mask));
    Log("glClear", {double(mask)});
}
void GLAPIENTRY glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    GLREC_LIST(glClearColor(r, g, b, a));
    Log("glClearColor", {r, g, b, a});
    R().state.clearColor = {r, g, b, a};
}
void GLAPIENTRY glClearDepth(GLclampd depth) {
    GLREC_LIST(glClearDepth(depth));
    Log("glClearDepth", {depth}); R().state.clearDepth = depth;
}
void GLAPIENTRY glPolygonMode(GLenum face, GLenum mode) {
    GLREC_LIST(glPolygonMode(face, mode));
    Log("glPolygonMode", {double(face), double(mode)});
    // The two faces are stored apart, and GL_FRONT_AND_BACK passes both tests and sets both.
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) R().state.polygonModeFront = mode;
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) R().state.polygonModeBack = mode;
}
void GLAPIENTRY glLineWidth(GLfloat width) {
    GLREC_LIST(glLineWidth(width));
    Log("glLineWidth", {width}); R().state.lineWidth = width;
}
void GLAPIENTRY glPointSize(GLfloat size) {
    GLREC_LIST(glPointSize(size));
    Log("glPointSize", {size});
}
void GLAPIENTRY glShadeModel(GLenum mode) {
    GLREC_LIST(glShadeModel(mode));
    Log("glShadeModel", {double(mode)});
}
void GLAPIENTRY glDepthFunc(GLenum func) {
    GLREC_LIST(glDepthFunc(func));
    Log("glDepthFunc", {double(func)}); R().state.depthFunc = func;
}
void GLAPIENTRY glDepthMask(GLboolean flag) {
    GLREC_LIST(glDepthMask(flag));
    // Any non-zero value enables depth writes, and glGetBooleanv gives it back as GL_TRUE.
    Log("glDepthMask", {double(flag)}); R().state.depthMask = flag != GL_FALSE;
}
void GLAPIENTRY glHint(GLenum target, GLenum mode) {
    GLREC_LIST(glHint(target, mode));
    Log("glHint", {double(target), double(mode)});
}
void GLAPIENTRY glFrontFace(GLenum mode) {
    GLREC_LIST(glFrontFace(mode));
    Log("glFrontFace", {double(mode)}); R().state.frontFace = mode;
}
void GLAPIENTRY glCullFace(GLenum mode) {
    GLREC_LIST(glCullFace(mode));
    Log("glCullFace", {double(mode)});
}
void GLAPIENTRY glReadBuffer(GLenum mode) {
    GLREC_LIST(glReadBuffer(mode));
    Log("glReadBuffer", {double(mode)}); R().state.readBuffer = mode;
}
void GLAPIENTRY glDrawBuffer(GLenum mode) {
    GLREC_LIST(glDrawBuffer(mode));
    Log("glDrawBuffer", {double(mode)});
}
// Flush and finish take effect at once in GL and are not compiled into lists, so there is nothing
// to keep.
void GLAPIENTRY glFlush() { Log("glFlush", {}); }
void GLAPIENTRY glFinish() { Log("glFinish", {}); }
// Loops that drain errors until GL_NO_ERROR end on their first call. Misuse shows up through
// StackErrors() instead. The query itself is not logged.
GLenum GLAPIENTRY glGetError() { return GL_NO_ERROR; }

// ---- lighting ----

void GLAPIENTRY glLightfv(GLenum light, GLenum pname, const GLfloat* v) {
    GLREC_LIST_ARRAY(GLfloat, v, glrec::VectorSize(pname), glLightfv(light, pname, kept.data()));
    LogArray("glLightfv", {double(light), double(pname)}, v, glrec::VectorSize(pname));
    // LightVector reads four floats, so shorter vectors such as the three of GL_SPOT_DIRECTION are
    // not passed on.
    if (glrec::VectorSize(pname) == 4) glrec::LightVector(light, pname, v);
}
void GLAPIENTRY glLightf(GLenum light, GLenum pname, GLfloat v) {
    GLREC_LIST(glLightf(light, pname, v));
    Log("glLightf", {double(light), double(pname), v});
}
void GLAPIENTRY glLighti(GLenum light, GLenum pname, GLint v) {
    GLREC_LIST(glLighti(light, pname, v));
    Log("glLighti", {double(light), double(pname), double(v)});
}
void GLAPIENTRY glMaterialfv(GLenum face, GLenum pname, const GLfloat* v) {
    GLREC_LIST_ARRAY(GLfloat, v, glrec::VectorSize(pname), glMaterialfv(face, pname, kept.data()));
    LogArray("glMaterialfv", {double(face), double(pname)}, v, glrec::VectorSize(pname));
    if (glrec::VectorSize(pname) == 4) glrec::MaterialVector(face, pname, v);
}
void GLAPIENTRY glMaterialf(GLenum face, GLenum pname, GLfloat v) {
    GLREC_LIST(glMaterialf(face, pname, v));
    Log("glMaterialf", {double(face), double(pname), v});
}
void GLAPIENTRY glMateriali(GLenum face, GLenum pname, GLint v) {
    GLREC_LIST(glMateriali(face, pname, v));
    Log("glMateriali", {double(face), double(pname), double(v)});
}
void GLAPIENTRY glLightModelfv(GLenum pname, const GLfloat* v) {
    GLREC_LIST_ARRAY(GLfloat, v, glrec::VectorSize(pname), glLightModelfv(pname, kept.data()));
    LogArray("glLightModelfv", {double(pname)}, v, glrec::VectorSize(pname));
}
void GLAPIENTRY glLightModeli(GLenum pname, GLint v) {
    GLREC_LIST(glLightModeli(pname, v));
    Log("glLightModeli", {double(pname), double(v)});
}
void GLAPIENTRY glColorMaterial(GLenum face, GLenum mode) {
    GLREC_LIST(glColorMaterial(face, mode));
    Log("glColorMaterial", {double(face), double(mode)});
}

// ---- textures ----

void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) {
    GLREC_LIST(glBindTexture(target, texture));
    Log("glBindTexture", {double(target), double(texture)});
    // Only the 2D binding is tracked; binding another target must not disturb it.
    if (target == GL_TEXTURE_2D) R().state.texture2D = texture;
}
void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    Log("glGenTextures", {double(n)});
    // Names are handed out in sequence and not reused after deletion, so until the next Reset a
    // name in the log means one texture.
    for (GLsizei i = 0; i < n; ++i) textures[i] = R().nextTexture++;
}
void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
    size_t index = Log("glDeleteTextures", {double(n)});
    // The names follow the count: deleting textures 5 and 6 logs 2, 5, 6.
    for (GLsizei i = 0; i < n; ++i) R().calls[index].args.push_back(textures[i]);
}
void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                             GLenum format, GLenum type, const GLvoid*) {
    // Size, format and type are logged, but the pixels are not read, so the pointer has no effect
    // here.
    Log("glTexImage2D", {double(target), double(level), double(internalFormat), double(w), double(h), double(border),
                         double(format), double(type)});
}
void GLAPIENTRY glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                                GLenum type, const GLvoid*) {
    Log("glTexSubImage2D", {double(target), double(level), double(x), double(y), double(w), double(h), double(format),
                            double(type)});
}
void GLAPIENTRY glTexParameteri(GLenum target, GLenum pname, GLint v) {
    GLREC_LIST(glTexParameteri(target, pname, v));
    Log("glTexParameteri", {double(target), double(pname), double(v)});
}
void GLAPIENTRY glTexParameterf(GLenum target, GLenum pname, GLfloat v) {
    GLREC_LIST(glTexParameterf(target, pname, v));
    Log("glTexParameterf", {double(target), double(pname), v});
}
void GLAPIENTRY glTexEnvi(GLenum target, GLenum pname, GLint v) {
    GLREC_LIST(glTexEnvi(target, pname, v));
    Log("glTexEnvi", {double(target), double(pname), double(v)});
}
void GLAPIENTRY glTexEnvf(GLenum target, GLenum pname, GLfloat v) {
    GLREC_LIST(glTexEnvf(target, pname, v));
    Log("glTexEnvf", {double(target), double(pname), v});
}
void GLAPIENTRY glTexGenf(GLenum coord, GLenum pname, GLfloat v) {
    GLREC_LIST(glTexGenf(coord, pname, v));
    Log("glTexGenf", {double(coord), double(pname), v});
    glrec::TexGenMode(coord, pname, v);
}
void GLAPIENTRY glTexGeni(GLenum coord, GLenum pname, GLint v) {
    GLREC_LIST(glTexGeni(coord, pname, v));
    Log("glTexGeni", {double(coord), double(pname), double(v)});
    glrec::TexGenMode(coord, pname, v);
}
void GLAPIENTRY glTexGenfv(GLenum coord, GLenum pname, const GLfloat* v) {
    GLREC_LIST_ARRAY(GLfloat, v, glrec::VectorSize(pname), glTexGenfv(coord, pname, kept.data()));
    LogArray("glTexGenfv", {double(coord), double(pname)}, v, glrec::VectorSize(pname));
    // v[0] is a mode only for this pname; for the plane pnames it is the first plane coefficient.
    if (pname == GL_TEXTURE_GEN_MODE) glrec::TexGenMode(coord, pname, v[0]);
}
void GLAPIENTRY glCopyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei w,
                                 GLsizei h, GLint border) {
    GLREC_LIST(glCopyTexImage2D(target, level, internalFormat, x, y, w, h, border));
    Log("glCopyTexImage2D", {double(target), double(level), double(internalFormat), double(x), double(y), double(w),
                             double(h), double(border)});
}
void GLAPIENTRY glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                    GLsizei w, GLsizei h) {
    GLREC_LIST(glCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, w, h));
    Log("glCopyTexSubImage2D", {double(target), double(level), double(xoffset), double(yoffset), double(x), double(y),
                                double(w), double(h)});
}
void GLAPIENTRY glPixelStorei(GLenum pname, GLint v) {
    Log("glPixelStorei", {double(pname), double(v)});
    // Pixel storage is client state, applied at once and not compiled. The pack value sets the row
    // padding that glReadPixels uses.
    if (pname == GL_PACK_ALIGNMENT) R().state.packAlignment = v;
    if (pname == GL_UNPACK_ALIGNMENT) R().state.unpackAlignment = v;
}
void GLAPIENTRY glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* pixels) {
    Log("glReadPixels", {double(x), double(y), double(w), double(h), double(format), double(type)});
    // Also keeps h - 1 below from turning negative and becoming a huge size_t.
    if (!pixels || w <= 0 || h <= 0) return;
    size_t row = size_t(w) * glrec::Components(format) * glrec::TypeSize(type);
    // Falls back to 1 so that the rounding below cannot divide by zero.
    size_t align = size_t(R().state.packAlignment > 0 ? R().state.packAlignment : 1);
    // Rounds a row up to the pack alignment. Five GL_RGB byte pixels take 15 bytes, which
    // alignment 4 turns into a stride of 16.
    size_t stride = (row + align - 1) / align * align;
    // The last row is not padded. With the stride of 16 above, 3 rows clear 16 * 2 + 15 = 47
    // bytes, so a buffer sized exactly to what GL writes is not overrun.
    std::memset(pixels, 0, stride * size_t(h - 1) + row);  // no picture: black
}

// ---- queries ----

void GLAPIENTRY glGetDoublev(GLenum pname, GLdouble* out) {
    Log("glGetDoublev", {double(pname)});
    glrec::GetValues(pname, out);
}
void GLAPIENTRY glGetFloatv(GLenum pname, GLfloat* out) {
    Log("glGetFloatv", {double(pname)});
    // Room for a whole matrix, the most GetValues writes. Only the n values it returns are copied
    // out, so out needs no more space than the pname calls for.
    double values[16];
    int n = glrec::GetValues(pname, values);
    for (int i = 0; i < n; ++i) out[i] = float(values[i]);
}
void GLAPIENTRY glGetIntegerv(GLenum pname, GLint* out) {
    Log("glGetIntegerv", {double(pname)});
    double values[16];
    int n = glrec::GetValues(pname, values);
    for (int i = 0; i < n; ++i) out[i] = GLint(values[i]);
}
void GLAPIENTRY glGetBooleanv(GLenum pname, GLboolean* out) {
    Log("glGetBooleanv", {double(pname)});
    // GetValues has no case for the depth mask, so it is answered from the state before going
    // there.
    if (pname == GL_DEPTH_WRITEMASK) {
        out[0] = R().state.depthMask ? GL_TRUE : GL_FALSE;
        return;
    }
    double values[16];
    int n = glrec::GetValues(pname, values);
    for (int i = 0; i < n; ++i) out[i] = values[i] != 0.0 ? GL_TRUE : GL_FALSE;
}

// ---- display lists ----

GLuint GLAPIENTRY glGenLists(GLsizei range) {
    Log("glGenLists", {double(range)});
    GLuint base = R().nextList;
    // Reserves a run of names: glGenLists(3) at nextList 1 returns 1 and leaves 4 for the next
    // call. A negative range moves nothing.
    R().nextList += GLuint(range > 0 ? range : 0);
    return base;
}
void GLAPIENTRY glNewList(GLuint list, GLenum mode) {
    size_t index = Log("glNewList", {double(list), double(mode)});
    glrec::Recorder& r = R();
    if (r.compiling || list == 0) return;  // GL_INVALID_OPERATION / GL_INVALID_VALUE
    // From here on, calls are logged and take effect as usual while also being kept. Whether the
    // effects last is decided at glEndList by the mode.
    r.compiling = true;
    r.compilingList = list;
    r.compileMode = mode;
    r.compiled.clear();
    r.stateBeforeList = r.state;
    r.primitivesBeforeList = r.primitives.size();
    r.inBeginBeforeList = r.inBegin;
    r.stackErrorsBeforeList = r.stackErrors;
    // The entry after glNewList's own, where glEndList starts clearing primitive links.
    r.firstCallOfList = index + 1;
}
void GLAPIENTRY glEndList() {
    glrec::Recorder& r = R();
    if (!r.compiling) {
        Log("glEndList", {});
        return;
    }
    // Replaces an earlier list of the same name as a whole, as GL does when a list is redefined.
    r.lists[r.compilingList] = std::move(r.compiled);
    r.compiled.clear();
    if (r.compileMode == GL_COMPILE) {
        // Compiling only: the calls are in the log, but nothing they did stays.
        r.state = r.stateBeforeList;
        // Drops the primitives drawn during compilation. They appear for real when the list is
        // called.
        r.primitives.resize(r.primitivesBeforeList);
        r.inBegin = r.inBeginBeforeList;
        r.stackErrors = r.stackErrorsBeforeList;
        // Entries stay in the log, so links to the dropped primitives must go. With 4 primitives
        // before the list, links of 4 and up become -1, and lower ones still point to something
        // valid.
        for (size_t i = r.firstCallOfList; i < r.calls.size(); ++i)
            if (r.calls[i].primitive >= int(r.primitivesBeforeList)) r.calls[i].primitive = -1;
    }
    // Cleared before the Log below, so that glEndList is not marked as part of the list it closes.
    r.compiling = false;
    r.compilingList = 0;
    Log("glEndList", {});
}
void GLAPIENTRY glDeleteLists(GLuint list, GLsizei range) {
    Log("glDeleteLists", {double(list), double(range)});
    // Names in the range that hold no list are passed over, as erase ignores unknown keys.
    for (GLsizei i = 0; i < range; ++i) R().lists.erase(list + GLuint(i));
}
// A name counts as a list once glEndList has stored it; reserving it with glGenLists is not
// enough.
GLboolean GLAPIENTRY glIsList(GLuint list) { return R().lists.count(list) ? GL_TRUE : GL_FALSE; }
void GLAPIENTRY glCallList(GLuint list) {
    // Keeps the call, not the inner list's contents. The inner list is looked up again at each
    // replay, so redefining it later changes what the outer one draws.
    GLREC_LIST(glCallList(list));
    glrec::Recorder& r = R();
    auto found = r.lists.find(list);
    // Only an unknown list leaves a glCallList entry. To find calls made by a known list, look at
    // via instead.
    if (found == r.lists.end()) {
        Log("glCallList", {double(list)});  // a list the recorder never saw compiled
        return;
    }
    // The list's calls go into the log in its place, marked as coming from it.
    const std::vector<std::function<void()>> calls = found->second;  // a call may delete the list
    // Saved so that nested lists work: when list 2 is called from list 1, the calls after it are
    // marked with list 1 again.
    const std::string outer = r.via;
    r.via = "glCallList " + std::to_string(list);
    // A depth and not a flag, because an inner list that finishes must not end the outer replay.
    ++r.replaying;
    for (const auto& call : calls) call();
    --r.replaying;
    r.via = outer;
}
void GLAPIENTRY glListBase(GLuint base) {
    GLREC_LIST(glListBase(base));
    Log("glListBase", {double(base)});
}
void GLAPIENTRY glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    // Records the names without running the lists. They are logged as passed, with no glListBase
    // added, so text drawn from a font as "Hi" in bytes shows 72 and 105 after the count and type.
    size_t index = Log("glCallLists", {double(n), double(type)});
    if (!lists) return;
    for (GLsizei i = 0; i < n; ++i) {
        double value = 0;
        switch (type) {
            case GL_UNSIGNED_BYTE: value = static_cast<const GLubyte*>(lists)[i]; break;
            case GL_BYTE: value = static_cast<const GLbyte*>(lists)[i]; break;
            case GL_UNSIGNED_SHORT: value = static_cast<const GLushort*>(lists)[i]; break;
            case GL_SHORT: value = static_cast<const GLshort*>(lists)[i]; break;
            case GL_UNSIGNED_INT: value = static_cast<const GLuint*>(lists)[i]; break;
            case GL_INT: value = static_cast<const GLint*>(lists)[i]; break;
            // An element type without a case leaves just the count and type in the log.
            default: return;
        }
        R().calls[index].args.push_back(value);
    }
}

// ---- client-side vertex arrays ----

namespace glrec {
namespace {

// Returns the recorder's own array, or null for another capability, which callers must check. The
// pointer stays valid, as the recorder is a static.
ClientArray* ArrayFor(GLenum cap) {
    switch (cap) {
        case GL_VERTEX_ARRAY: return &R().vertexArray;
        case GL_NORMAL_ARRAY: return &R().normalArray;
        case GL_COLOR_ARRAY: return &R().colorArray;
        case GL_TEXTURE_COORD_ARRAY: return &R().texCoordArray;
        default: return nullptr;
    }
}

// Leaves enabled alone, since GL lets a program set a pointer and switch its array on in either
// order.
void SetArray(ClientArray& a, GLint size, GLenum type, GLsizei stride, const void* pointer) {
    a.size = size;
    a.type = type;
    a.stride = stride;
    a.pointer = pointer;
}

// Component k of element i, as a float.
float Element(const ClientArray& a, GLint i, int k) {
    // Doubles are handled here because TypeSize has no case for them and would give 1.
    const int bytes = a.type == GL_DOUBLE ? 8 : TypeSize(a.type);
    const size_t stride = a.stride > 0 ? size_t(a.stride) : size_t(a.size) * size_t(bytes);
    // Three floats with stride 0 are 12 bytes apart, so component 1 of element 2 is at byte 12 * 2
    // + 4 = 28.
    const char* p = static_cast<const char*>(a.pointer) + stride * size_t(i) + size_t(bytes) * size_t(k);
    switch (a.type) {
        // Copied with memcpy because interleaved data may leave a value at an address not aligned
        // for its type.
        case GL_FLOAT: { float v; std::memcpy(&v, p, 4); return v; }
        case GL_DOUBLE: { double v; std::memcpy(&v, p, 8); return float(v); }
        case GL_INT: { GLint v; std::memcpy(&v, p, 4); return float(v); }
        case GL_SHORT: { GLshort v; std::memcpy(&v, p, 2); return float(v); }
        case GL_UNSIGNED_BYTE: return float(*reinterpret_cast<const GLubyte*>(p));
        default: return 0.0f;
    }
}

// Element i of every enabled array, as the immediate-mode calls it stands
// for: colour, texture coordinate, normal, then the position.
void ArrayElement(GLint i) {
    // The position must come last: glVertex copies the current colour, texture coordinate and
    // normal, so an attribute sent after it would land on the next vertex.
    const Recorder& r = R();
    const ClientArray& c = r.colorArray;
    if (c.enabled && c.pointer) {
        // Byte colours go through the ub calls, which scale them to 0..1. Bytes survive the trip
        // through Element's float exactly, so the log shows the original values.
        if (c.type == GL_UNSIGNED_BYTE && c.size == 4)
            glColor4ub(GLubyte(Element(c, i, 0)), GLubyte(Element(c, i, 1)), GLubyte(Element(c, i, 2)),
                       GLubyte(Element(c, i, 3)));
        else if (c.type == GL_UNSIGNED_BYTE)
            glColor3ub(GLubyte(Element(c, i, 0)), GLubyte(Element(c, i, 1)), GLubyte(Element(c, i, 2)));
        else if (c.size == 4)
            glColor4f(Element(c, i, 0), Element(c, i, 1), Element(c, i, 2), Element(c, i, 3));
        else
            glColor3f(Element(c, i, 0), Element(c, i, 1), Element(c, i, 2));
    }
    const ClientArray& t = r.texCoordArray;
    // A one-component array has no t; it gets 0, GL's default.
    if (t.enabled && t.pointer) glTexCoord2f(Element(t, i, 0), t.size > 1 ? Element(t, i, 1) : 0.0f);
    const ClientArray& n = r.normalArray;
    if (n.enabled && n.pointer) glNormal3f(Element(n, i, 0), Element(n, i, 1), Element(n, i, 2));
    const ClientArray& v = r.vertexArray;
    if (v.enabled && v.pointer) {
        if (v.size == 2)
            glVertex2f(Element(v, i, 0), Element(v, i, 1));
        else
            glVertex3f(Element(v, i, 0), Element(v, i, 1), Element(v, i, 2));
    }
}

// Draws elements as the immediate-mode calls they stand for, marked with
// the draw call that made them. Inside a display list being compiled, those
// calls are what the list keeps (arrays are read when the list is made).
template <typename Index>
void DrawElementsAs(const char* via, GLenum mode, GLsizei count, Index index) {
    // The public glBegin, glEnd and attribute calls are used so that logging, primitives and list
    // compilation need no second version. The index function turns position k of the draw into an
    // element number. A count of 0 still leaves an empty primitive.
    Recorder& r = R();
    const std::string outer = r.via;
    r.via = via;
    glBegin(mode);
    for (GLsizei k = 0; k < count; ++k) ArrayElement(index(k));
    glEnd();
    r.via = outer;
}

}  // namespace
}  // namespace glrec

// Client state is not logged: a draw shows in the log as what it draws.
void GLAPIENTRY glEnableClientState(GLenum cap) {
    // Takes effect at once and is not kept in a list being compiled, which matches GL's rule for
    // client state.
    if (glrec::ClientArray* a = glrec::ArrayFor(cap)) a->enabled = true;
}
void GLAPIENTRY glDisableClientState(GLenum cap) {
    if (glrec::ClientArray* a = glrec::ArrayFor(cap)) a->enabled = false;
}
void GLAPIENTRY glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    glrec::SetArray(R().vertexArray, size, type, stride, pointer);
}
void GLAPIENTRY glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    // Normals have three components by definition, which is why GL's call has no size argument.
    glrec::SetArray(R().normalArray, 3, type, stride, pointer);
}
void GLAPIENTRY glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    glrec::SetArray(R().colorArray, size, type, stride, pointer);
}
void GLAPIENTRY glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    glrec::SetArray(R().texCoordArray, size, type, stride, pointer);
}
void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    // first shifts the range: first 4 with count 3 reads elements 4, 5 and 6.
    glrec::DrawElementsAs("glDrawArrays", mode, count, [first](GLsizei k) { return first + GLint(k); });
}
void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    glrec::DrawElementsAs("glDrawElements", mode, count, [type, indices](GLsizei k) {
        // Each index is widened by its own type; anything other than byte or short is read as
        // unsigned int.
        switch (type) {
            case GL_UNSIGNED_BYTE: return GLint(static_cast<const GLubyte*>(indices)[k]);
            case GL_UNSIGNED_SHORT: return GLint(static_cast<const GLushort*>(indices)[k]);
            default: return GLint(static_cast<const GLuint*>(indices)[k]);
        }
    });
}

// ---- GLU ----

void GLAPIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    GLREC_LIST(gluPerspective(fovy, aspect, zNear, zFar));
    Log("gluPerspective", {fovy, aspect, zNear, zFar});
    // The cotangent of half the angle: dividing by 360 rather than 180 halves fovy while turning
    // it into radians. A fovy of 90 gives f = 1, and an aspect of 2 then gives an x scale of 0.5.
    double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    glrec::Matrix m;
    m.m[0] = f / aspect;
    m.m[5] = f;
    m.m[10] = (zFar + zNear) / (zNear - zFar);
    m.m[11] = -1.0;
    m.m[14] = 2.0 * zFar * zNear / (zNear - zFar);
    m.m[15] = 0.0;
    glrec::MultCurrent(m);
}

void GLAPIENTRY gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux,
                          GLdouble uy, GLdouble uz) {
    GLREC_LIST(gluLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz));
    Log("gluLookAt", {ex, ey, ez, cx, cy, cz, ux, uy, uz});
    // The view direction, from the eye to the centre. With the eye at (0, 0, 5) looking at the
    // origin it becomes (0, 0, -1).
    double f[3] = {cx - ex, cy - ey, cz - ez};
    double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    // If the eye and the centre coincide the direction stays zero instead of becoming NaN. The
    // same guard below covers an up vector parallel to the view.
    if (fl > 0)
        for (double& v : f) v /= fl;
    double s[3] = {f[1] * uz - f[2] * uy, f[2] * ux - f[0] * uz, f[0] * uy - f[1] * ux};
    double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    if (sl > 0)
        for (double& v : s) v /= sl;
    // The true up, from side and view, so the caller's up vector need not be perpendicular to the
    // view. Side and view are perpendicular unit vectors, so no further normalising is needed.
    double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    glrec::Matrix m;
    // Side, up and the reversed view form the rows of the matrix, which is why they are written
    // four elements apart. The view is reversed since eye space looks along -z.
    m.m[0] = s[0];
    m.m[4] = s[1];
    m.m[8] = s[2];
    m.m[1] = u[0];
    m.m[5] = u[1];
    m.m[9] = u[2];
    m.m[2] = -f[0];
    m.m[6] = -f[1];
    m.m[10] = -f[2];
    glrec::MultCurrent(m);
    // Multiplied in after the rotation, so points are first moved relative to the eye and then
    // turned. With the eye at (0, 0, 5) the world origin ends up at (0, 0, -5).
    glrec::MultCurrent(glrec::Translation(-ex, -ey, -ez));
}

void GLAPIENTRY gluOrtho2D(GLdouble l, GLdouble r, GLdouble b, GLdouble t) {
    GLREC_LIST(gluOrtho2D(l, r, b, t));
    Log("gluOrtho2D", {l, r, b, t});
    // The fixed -1..1 depth range is what GLU defines, so vertices with z = 0 sit in the middle of
    // it.
    glrec::MultCurrent(glrec::Ortho(l, r, b, t, -1.0, 1.0));
}

GLint GLAPIENTRY gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei w, GLsizei h, GLenum format,
                                   GLenum type, const void*) {
    Log("gluBuild2DMipmaps", {double(target), double(internalFormat), double(w), double(h), double(format), double(type)});
    // Zero is GLU's success code, so callers that check the result carry on.
    return 0;
}
