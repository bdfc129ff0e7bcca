// The GL 1.1 entry points the show calls, with their GL 1.1 meaning, over
// the layer's state (layer.h). Each call that changes how pending stream
// geometry is drawn draws that geometry first; a call that sets what is
// already set changes nothing.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gl11/gl11.h"
#include "gl11/layer.h"
#include "gl11/mipmap.h"

using gl11::Layer;
using gl11::ListOp;

namespace {

// Gives the one shared layer without looking at the context. Calls that only read or store the
// layer's own values use it directly, while calls that reach the real GL through l.es go by Live()
// or check Ready() themselves first.
Layer& L() { return Layer::Get(); }

// The layer with a current context, or null (then the call does nothing).
Layer* Live() {
    // Ready() is asked on each call and not remembered here, so a call made before the context
    // exists is dropped while the same call made later works. A null result means l.es must not be
    // touched.
    Layer& l = L();
    return l.Ready() ? &l : nullptr;
}

// Compares bits, not values: 0.0 and -0.0 count as different, and a NaN equals itself when its
// bits match. A false "different" costs one needless update, while "same" means the stored bytes
// really are what the caller gave.
bool Same4(const float* a, const float* b) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }

// Texture image classes: what a GL 1.1 internal format keeps.
enum class Kind { kLuminance, kLuminanceAlpha, kRgb, kRgba };

// Sorts by the internal format alone, whatever layout the user's pixels have. The old component
// counts 1, 2 and 4 are accepted beside the named formats; 3, GL_RGB and whatever else is not
// listed fall to kRgb. GL_ALPHA goes with kRgba because its one channel needs somewhere to live.
Kind KindOf(GLint internalFormat) {
    switch (internalFormat) {
        case 1:
        case GL_LUMINANCE:
        case GL_LUMINANCE4:
        case GL_LUMINANCE8:
        case GL_LUMINANCE12:
        case GL_LUMINANCE16:
        case GL_INTENSITY:
        case GL_RED:
            return Kind::kLuminance;
        case 2:
        case GL_LUMINANCE_ALPHA:
        case GL_LUMINANCE8_ALPHA8:
            return Kind::kLuminanceAlpha;
        case 4:
        case GL_RGBA:
        case GL_RGBA8:
        case GL_RGBA4:
        case GL_RGB5_A1:
        case GL_ALPHA:
            return Kind::kRgba;
        default:
            return Kind::kRgb;
    }
}

// One pixel of user data (unsigned bytes) as R, G, B, A.
void ToRgba(const unsigned char* p, GLenum format, unsigned char* out) {
    // Missing channels are filled as GL expands them: colour 0 and alpha 255, except that
    // luminance spreads over all three colours. A GL_BGR pixel 10, 20, 30 becomes 30, 20, 10, 255.
    // The default case copies four bytes as they stand, which suits GL_RGBA; p must have that many
    // to read.
    switch (format) {
        case GL_LUMINANCE:
            out[0] = out[1] = out[2] = p[0];
            out[3] = 255;
            break;
        case GL_LUMINANCE_ALPHA:
            out[0] = out[1] = out[2] = p[0];
            out[3] = p[1];
            break;
        case GL_RED:
            out[0] = p[0];
            out[1] = out[2] = 0;
            out[3] = 255;
            break;
        case GL_ALPHA:
            out[0] = out[1] = out[2] = 0;
            out[3] = p[0];
            break;
        case GL_RGB:
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = 255;
            break;
        case GL_BGR:
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = 255;
            break;
        case GL_BGRA:
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = p[3];
            break;
        default:
            std::memcpy(out, p, 4);
    }
}

// User pixels (with the unpack alignment) as the tightly packed bytes the
// ES texture of that kind takes: RGB for luminance and RGB kinds, RGBA for
// the others. A luminance value comes from red, as GL 1.1 takes it.
std::vector<unsigned char> Convert(Kind kind, GLsizei w, GLsizei h, GLenum format, const void* data, GLint alignment) {
    // Three or four bytes per pixel here must agree with the GL_RGB or GL_RGBA that TexImage and
    // glTexSubImage2D then name to ES. Both derive it from the same two kinds, so a change here
    // has to be made there too.
    const int outComponents = (kind == Kind::kRgb || kind == Kind::kLuminance) ? 3 : 4;
    // The sides are widened to size_t before multiplying, so a large image does not overflow int
    // on the way to its byte count.
    std::vector<unsigned char> out(static_cast<size_t>(w) * static_cast<size_t>(h) * outComponents);
    const int inComponents = gl11::FormatComponents(format);
    size_t rowBytes = static_cast<size_t>(w) * inComponents;
    const size_t a = static_cast<size_t>(alignment > 0 ? alignment : 1);
    // Rounds the row up to the next multiple of the alignment, since GL user rows start on such a
    // boundary. Five RGB pixels are 15 bytes, and with alignment 4 that is (15 + 3) / 4 * 4 = 16,
    // so one padding byte per row is stepped over. With alignment 1 it stays 15.
    rowBytes = (rowBytes + a - 1) / a * a;
    const unsigned char* in = static_cast<const unsigned char*>(data);
    unsigned char* o = out.data();
    for (GLsizei y = 0; y < h; ++y) {
        const unsigned char* row = in + rowBytes * static_cast<size_t>(y);
        for (GLsizei x = 0; x < w; ++x) {
            unsigned char rgba[4];
            ToRgba(row + static_cast<size_t>(x) * inComponents, format, rgba);
            // Runs after ToRgba, so "red" is already the true red for BGR input too. An RGB pixel
            // 200, 10, 10 stored as luminance becomes 200, 200, 200; it is not averaged. The
            // shader can then use the texture as plain colour.
            if (kind == Kind::kLuminance || kind == Kind::kLuminanceAlpha) rgba[1] = rgba[2] = rgba[0];
            // Copies three or four bytes of the expanded pixel, so alpha is simply cut off for the
            // two three-byte kinds. The output has no row padding, which is why uploads of it set
            // the unpack alignment to 1.
            std::memcpy(o, rgba, outComponents);
            o += outComponents;
        }
    }
    return out;
}

// Appends one operation to the list being compiled. What a0 to a3 mean depends on the kind: a
// translation uses three, a rotation puts the angle first and the axis after it. Call it only
// while l.compiling is set, because compileList is used without a check.
void RecordListOp(Layer& l, ListOp::Kind kind, float a0 = 0, float a1 = 0, float a2 = 0, float a3 = 0) {
    ListOp op;
    op.kind = kind;
    op.a[0] = a0;
    op.a[1] = a1;
    op.a[2] = a2;
    op.a[3] = a3;
    l.compileList->ops.push_back(op);
}

// Shared by the float and double forms, so both are recorded alike. While a list compiles, the
// sixteen values are copied into the operation, so the caller's array may go away, and the live
// matrix stays as it was.
void MultMatrix(const float* m) {
    Layer& l = L();
    if (l.compiling) {
        ListOp op;
        op.kind = ListOp::kMultMatrix;
        std::memcpy(op.matrix.m, m, sizeof op.matrix.m);
        l.compileList->ops.push_back(op);
        return;
    }
    gl11::MultiplyInPlace(&l.Top(), m);
    l.MatrixChanged();
}

// One path for glEnable and glDisable. While a list compiles the switch is only recorded and the
// live flag is left alone. Otherwise the flag is looked up, compared, and changed after pending
// geometry has been drawn.
void SetCapability(GLenum cap, bool on) {
    Layer& l = L();
    if (l.compiling) {
        ListOp op;
        op.kind = on ? ListOp::kEnable : ListOp::kDisable;
        op.name = cap;
        l.compileList->ops.push_back(op);
        return;
    }
    // Each known switch maps to the layer's flag. "real" stays 0 for the fixed-function switches
    // that ES 3.0 has no glEnable value for; depth test, blend, scissor test and face culling
    // carry their own value on to ES.
    bool* flag = nullptr;
    GLenum real = 0;
    switch (cap) {
        case GL_LIGHTING: flag = &l.lighting; break;
        case GL_LIGHT0: flag = &l.light0; break;
        case GL_NORMALIZE: flag = &l.normalize; break;
        case GL_TEXTURE_2D: flag = &l.texture2D; break;
        case GL_TEXTURE_GEN_S: flag = &l.texGenS; break;
        case GL_TEXTURE_GEN_T: flag = &l.texGenT; break;
        case GL_LINE_SMOOTH: flag = &l.lineSmooth; break;
        case GL_COLOR_MATERIAL: flag = &l.colourMaterial; break;
        case GL_DEPTH_TEST: flag = &l.depthTest; real = cap; break;
        case GL_BLEND: flag = &l.blend; real = cap; break;
        case GL_SCISSOR_TEST: flag = &l.scissorTest; real = cap; break;
        case GL_CULL_FACE: flag = &l.cullFace; real = cap; break;
        default: return;  // switches the show never uses (a second light, fog, ...) are ignored
    }
    // Comparing first avoids a flush, so code that enables the same switch before each small shape
    // does not break the stream into many draws.
    if (*flag == on) return;
    // Without a context there is nothing to draw and no ES to tell, so the wish is only noted in
    // the flag.
    if (!l.Ready()) {
        *flag = on;
        return;
    }
    // Must come before the flag changes: geometry already collected was issued under the old
    // setting and has to be drawn with it.
    l.FlushStream();
    *flag = on;
    if (cap == GL_COLOR_MATERIAL) {
        // Enabling hands the current colour to the material at once;
        // disabling leaves the last colour there.
        if (on) l.TrackColour();
        // Needed in both directions, since the switch decides whether the material follows the
        // current colour.
        l.LightingChanged();
    }
    if (real) {
        if (on)
            l.es.Enable(real);
        else
            l.es.Disable(real);
    }
}

// All glColor forms end here. During compilation the colour goes into the list's lastColour and
// kHasColour marks that the list has set one; the live current colour stays untouched. Otherwise
// it becomes the current colour, and no flush is made for it.
void SetColour(float r, float g, float b, float a) {
    Layer& l = L();
    if (l.compiling) {
        float* c = l.compileList->lastColour;
        c[0] = r;
        c[1] = g;
        c[2] = b;
        c[3] = a;
        l.listSet |= gl11::kHasColour;
        return;
    }
    l.colour[0] = r;
    l.colour[1] = g;
    l.colour[2] = b;
    l.colour[3] = a;
    // With colour material on, a new colour is also a new material, so the two are kept in step at
    // once and not at the next vertex.
    if (l.colourMaterial) l.TrackColour();
}

// Stores the normal exactly as given, without normalising it. While compiling it lands in the
// list's own lastNormal and kHasNormal records that the list has set one, so the live normal does
// not change.
void SetNormal(float x, float y, float z) {
    Layer& l = L();
    float* n = l.compiling ? l.compileList->lastNormal : l.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
    if (l.compiling) l.listSet |= gl11::kHasNormal;
}

// Same split as for colour and normal: the list's lastTex while compiling, the current coordinate
// otherwise.
void SetTexCoord(float s, float t) {
    Layer& l = L();
    if (l.compiling) {
        l.compileList->lastTex[0] = s;
        l.compileList->lastTex[1] = t;
        l.listSet |= gl11::kHasTex;
        return;
    }
    l.tex[0] = s;
    l.tex[1] = t;
    // A two-value glTexCoord also resets the third and fourth coordinates to 0 and 1, as GL
    // defines it, so no older values linger for glGetFloatv to report.
    l.tex[2] = 0.0f;
    l.tex[3] = 1.0f;
}

// Finds the array record for a GL_*_ARRAY name. Null stands for an array the layer does not keep,
// and both client-state calls test for it and then do nothing.
gl11::ClientArray* ArrayOf(GLenum array) {
    Layer& l = L();
    switch (array) {
        case GL_VERTEX_ARRAY: return &l.vertexArray;
        case GL_NORMAL_ARRAY: return &l.normalArray;
        case GL_COLOR_ARRAY: return &l.colourArray;
        case GL_TEXTURE_COORD_ARRAY: return &l.texCoordArray;
        default: return nullptr;
    }
}

// Works out the new value first, in "value", and only then compares and stores it. The comparison
// is therefore made on what the light really keeps: a position repeated under a different
// modelview matrix counts as a change, and one that lands on the same eye position does not.
void LightParameter(GLenum pname, const float* p) {
    Layer& l = L();
    gl11::Light& light = l.light;
    float value[4] = {0, 0, 0, 0};
    float* target = nullptr;
    int n = 4;
    switch (pname) {
        case GL_AMBIENT: target = light.ambient; std::memcpy(value, p, 16); break;
        case GL_DIFFUSE: target = light.diffuse; std::memcpy(value, p, 16); break;
        case GL_SPECULAR: target = light.specular; std::memcpy(value, p, 16); break;
        case GL_POSITION: {
            // Into eye space by the modelview matrix of the moment.
            const float* m = l.modelview.back().m;
            // Column-major product of the modelview matrix and p. With a matrix that only moves by
            // (0, 0, -5), the point (1, 2, 3, 1) becomes (1, 2, -2, 1), while a direction (1, 2,
            // 3, 0) keeps its value because the translation column is multiplied by w = 0. Later
            // matrix changes do not move the light.
            for (int i = 0; i < 4; ++i) value[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i] * p[3];
            target = light.position;
            break;
        }
        case GL_SPOT_DIRECTION: {
            const float* m = l.modelview.back().m;
            // A direction takes only the upper 3x3 part, so the translation does not bend it. It
            // is stored at the length that results, and n = 3 keeps the compare and copy below
            // inside the three values.
            for (int i = 0; i < 3; ++i) value[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2];
            target = light.spotDirection;
            n = 3;
            break;
        }
        case GL_SPOT_EXPONENT: target = &light.spotExponent; value[0] = p[0]; n = 1; break;
        case GL_SPOT_CUTOFF: target = &light.spotCutoff; value[0] = p[0]; n = 1; break;
        case GL_CONSTANT_ATTENUATION: target = &light.attenuation[0]; value[0] = p[0]; n = 1; break;
        case GL_LINEAR_ATTENUATION: target = &light.attenuation[1]; value[0] = p[0]; n = 1; break;
        case GL_QUADRATIC_ATTENUATION: target = &light.attenuation[2]; value[0] = p[0]; n = 1; break;
        default: return;
    }
    // "n" must match the room behind "target": 4 for colours and position, 3 for the spot
    // direction, 1 for single values. An unchanged value returns early and leaves the pending
    // stream whole.
    if (std::memcmp(target, value, n * sizeof(float)) == 0) return;
    l.FlushStream();
    std::memcpy(target, value, n * sizeof(float));
    l.LightingChanged();
}

// Sets one material value, or two for GL_AMBIENT_AND_DIFFUSE. Each goes through "set", which skips
// equal values and otherwise draws pending geometry before overwriting what that geometry was lit
// with.
void MaterialParameter(GLenum face, GLenum pname, const float* p) {
    (void)face;  // one-sided lighting: the front material is the one that shows
    Layer& l = L();
    gl11::Material& m = l.material;
    // Reflectances that follow the colour are not set while colour material is on.
    const bool tracked = l.colourMaterial;
    // The lambda reads p from its start each time, so GL_AMBIENT_AND_DIFFUSE gives the same four
    // values to both targets. If only one of them differs, only that one causes a flush.
    const auto set = [&](float* target, int n) {
        if (std::memcmp(target, p, n * sizeof(float)) == 0) return;
        l.FlushStream();
        std::memcpy(target, p, n * sizeof(float));
        l.LightingChanged();
    };
    // The combined mode tracks both reflectances, so it has to block GL_AMBIENT and GL_DIFFUSE
    // alike. For example, with colour material on in this mode a glMaterialfv for GL_DIFFUSE is
    // ignored, while GL_SPECULAR and GL_SHININESS still take effect.
    const bool ambientAndDiffuse = l.colourMaterialMode == GL_AMBIENT_AND_DIFFUSE;
    switch (pname) {
        case GL_AMBIENT:
            if (!(tracked && (ambientAndDiffuse || l.colourMaterialMode == GL_AMBIENT))) set(m.ambient, 4);
            break;
        case GL_DIFFUSE:
            if (!(tracked && (ambientAndDiffuse || l.colourMaterialMode == GL_DIFFUSE))) set(m.diffuse, 4);
            break;
        case GL_AMBIENT_AND_DIFFUSE:
            if (!(tracked && (ambientAndDiffuse || l.colourMaterialMode == GL_AMBIENT))) set(m.ambient, 4);
            if (!(tracked && (ambientAndDiffuse || l.colourMaterialMode == GL_DIFFUSE))) set(m.diffuse, 4);
            break;
        case GL_SPECULAR:
            if (!(tracked && l.colourMaterialMode == GL_SPECULAR)) set(m.specular, 4);
            break;
        case GL_EMISSION:
            if (!(tracked && l.colourMaterialMode == GL_EMISSION)) set(m.emission, 4);
            break;
        case GL_SHININESS:
            set(&m.shininess, 1);
            break;
        default:
            break;
    }
}

// Uploads one level of the bound texture. The internal format picks one of two ES storages, RGB8
// or RGBA8; user bytes that do not already have that layout are converted first, and the size is
// noted afterwards for glGetTexLevelParameteriv.
void TexImage(GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLenum format, GLenum type,
              const void* data) {
    Layer* l = Live();
    // The level indexes the width and height arrays of the texture record below, so it must stay
    // within 0 to 15. The same bound is used by the copy and by the level query.
    if (!l || level < 0 || level >= 16) return;
    // Pending geometry may sample the image that is about to be replaced.
    l->FlushStream();
    const Kind kind = KindOf(internalFormat);
    const bool rgbLike = kind == Kind::kRgb || kind == Kind::kLuminance;
    const GLenum esFormat = rgbLike ? GL_RGB : GL_RGBA;
    const GLint esInternal = rgbLike ? GL_RGB8 : GL_RGBA8;
    // Only checked when there is data: a null pointer just reserves the level, and then the user's
    // type does not matter because ES is told GL_UNSIGNED_BYTE anyway.
    if (data && type != GL_UNSIGNED_BYTE) {
        l->SetError(GL_INVALID_ENUM);  // the show hands over bytes only
        return;
    }
    // RGB into RGB and RGBA into RGBA already match what ES takes and go up uncopied. GL_RGB data
    // for a luminance texture does not qualify although both use GL_RGB8, since its green and blue
    // must first be replaced by red.
    if (data && !((format == GL_RGB && kind == Kind::kRgb) || (format == GL_RGBA && kind == Kind::kRgba))) {
        const std::vector<unsigned char> pixels = Convert(kind, w, h, format, data, l->unpackAlignment);
        // Converted rows are tightly packed. With alignment 4 left in force, ES would expect 16
        // bytes for a five-pixel RGB row of 15, and later rows would come out skewed.
        l->es.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        l->es.TexImage2D(GL_TEXTURE_2D, level, esInternal, w, h, 0, esFormat, GL_UNSIGNED_BYTE, pixels.data());
        // Puts the user's alignment back, because the direct upload below relies on ES holding the
        // same value as unpackAlignment.
        l->es.PixelStorei(GL_UNPACK_ALIGNMENT, l->unpackAlignment);
    } else {
        // Taken for matching layouts and for null data. The rows are read with the user's own
        // alignment, which glPixelStorei has already passed to ES.
        l->es.TexImage2D(GL_TEXTURE_2D, level, esInternal, w, h, 0, esFormat, GL_UNSIGNED_BYTE, data);
    }
    gl11::TextureInfo& t = l->Bound();
    t.width[level] = w;
    t.height[level] = h;
    // The record keeps one internal format for the whole texture, and level 0 decides it. The
    // luminance mark is cleared because Convert has already spread the grey over red, green and
    // blue, so the stored texels need no special sampling.
    if (level == 0) {
        t.internalFormat = internalFormat;
        t.luminance = false;
    }
    // Marks that texture properties may have changed. Uploads, screen copies of a whole level,
    // parameter changes and deletions advance it; the sub-image calls, which replace texels and
    // leave size and format alone, do not.
    ++l->textureVersion;
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- switches and state

void glEnable(GLenum cap) { SetCapability(cap, true); }
void glDisable(GLenum cap) { SetCapability(cap, false); }

// Answers from the layer's flags alone, so it also works without a context and costs no query to
// the driver. The four client arrays are included. An unknown name gives GL_FALSE without an
// error.
GLboolean glIsEnabled(GLenum cap) {
    Layer& l = L();
    switch (cap) {
        case GL_LIGHTING: return l.lighting;
        case GL_LIGHT0: return l.light0;
        case GL_NORMALIZE: return l.normalize;
        case GL_TEXTURE_2D: return l.texture2D;
        case GL_TEXTURE_GEN_S: return l.texGenS;
        case GL_TEXTURE_GEN_T: return l.texGenT;
        case GL_LINE_SMOOTH: return l.lineSmooth;
        case GL_COLOR_MATERIAL: return l.colourMaterial;
        case GL_DEPTH_TEST: return l.depthTest;
        case GL_BLEND: return l.blend;
        case GL_SCISSOR_TEST: return l.scissorTest;
        case GL_CULL_FACE: return l.cullFace;
        case GL_VERTEX_ARRAY: return l.vertexArray.enabled;
        case GL_NORMAL_ARRAY: return l.normalArray.enabled;
        case GL_COLOR_ARRAY: return l.colourArray.enabled;
        case GL_TEXTURE_COORD_ARRAY: return l.texCoordArray.enabled;
        default: return GL_FALSE;
    }
}

// Both factors are compared together, and the flush comes before either is stored, so geometry
// blended with the old pair is drawn with it.
void glBlendFunc(GLenum sfactor, GLenum dfactor) {
    Layer* l = Live();
    if (!l || (l->blendSrc == sfactor && l->blendDst == dfactor)) return;
    l->FlushStream();
    l->blendSrc = sfactor;
    l->blendDst = dfactor;
    l->es.BlendFunc(sfactor, dfactor);
}

void glDepthFunc(GLenum func) {
    Layer* l = Live();
    if (!l || l->depthFunc == func) return;
    l->FlushStream();
    l->depthFunc = func;
    l->es.DepthFunc(func);
}

void glDepthMask(GLboolean flag) {
    Layer* l = Live();
    // GLboolean is a byte and may hold values other than 0 and 1, so it is reduced to a bool
    // before the comparison; 2 and 1 both count as "write depth".
    if (!l || l->depthMask == (flag != GL_FALSE)) return;
    l->FlushStream();
    l->depthMask = flag != GL_FALSE;
    l->es.DepthMask(flag);
}

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Layer* l = Live();
    if (!l) return;
    const float c[4] = {r, g, b, a};
    // No flush is needed here: the clear colour touches nothing but glClear, and glClear draws the
    // pending geometry itself.
    if (Same4(c, l->clearColour)) return;
    std::memcpy(l->clearColour, c, sizeof c);
    l->es.ClearColor(r, g, b, a);
}

void glClearDepth(GLclampd depth) {
    Layer* l = Live();
    if (!l) return;
    // ES takes the clear depth as a float, and that narrowed value is the one glGetFloatv reports.
    l->clearDepth = static_cast<float>(depth);
    l->es.ClearDepthf(l->clearDepth);
}

void glClear(GLbitfield mask) {
    Layer* l = Live();
    if (!l) return;
    // Geometry issued before the clear has to reach the buffer before it. Drawn later, it would
    // show up on top of the freshly cleared picture.
    l->FlushStream();
    // Keeps the three buffers ES knows. A GL 1.1 bit such as GL_ACCUM_BUFFER_BIT would make ES
    // reject the whole clear with GL_INVALID_VALUE, so it is dropped.
    l->es.Clear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    Layer* l = Live();
    if (!l) return;
    // All four values must match for the call to be skipped. Otherwise the stream is drawn first,
    // because its vertices belong to the old viewport.
    if (l->viewport[0] == x && l->viewport[1] == y && l->viewport[2] == w && l->viewport[3] == h) return;
    l->FlushStream();
    l->viewport[0] = x;
    l->viewport[1] = y;
    l->viewport[2] = w;
    l->viewport[3] = h;
    l->es.Viewport(x, y, w, h);
}

// Stores the box for glGetIntegerv and passes it on each time, without comparing. The flush keeps
// pending geometry clipped by the old box.
void glScissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    Layer* l = Live();
    if (!l) return;
    l->FlushStream();
    l->scissor[0] = x;
    l->scissor[1] = y;
    l->scissor[2] = w;
    l->scissor[3] = h;
    l->es.Scissor(x, y, w, h);
}

void glShadeModel(GLenum mode) { L().shadeModel = mode; }  // smooth is the only one drawn
void glHint(GLenum, GLenum) {}
void glLineWidth(GLfloat width) { L().lineWidth = width; }  // the show draws no lines
void glPolygonMode(GLenum face, GLenum mode) {
    // Filled polygons are drawn; the show asks for no other mode.
    Layer& l = L();
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) l.polygonMode[0] = mode;
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) l.polygonMode[1] = mode;
}

void glFrontFace(GLenum mode) {
    Layer* l = Live();
    if (!l || l->frontFace == mode) return;
    l->FlushStream();
    l->frontFace = mode;
    l->es.FrontFace(mode);
}

void glCullFace(GLenum mode) {
    Layer* l = Live();
    if (!l) return;
    l->FlushStream();
    l->es.CullFace(mode);
}

// Translates the GL 1.1 buffer name to what ES accepts, which depends on the framebuffer bound for
// drawing. That binding is asked from ES, as the layer's glBindFramebuffer keeps no copy of it.
void glDrawBuffer(GLenum mode) {
    Layer* l = Live();
    if (!l) return;
    l->FlushStream();
    GLint framebuffer = 0;
    l->es.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    GLenum buffer = mode;
    // The window's framebuffer takes only GL_BACK or GL_NONE in ES, so GL_FRONT or GL_BACK_LEFT
    // become GL_BACK. With a framebuffer object bound, the mode, for example GL_COLOR_ATTACHMENT0,
    // goes through unchanged.
    if (framebuffer == 0) buffer = mode == GL_NONE ? GL_NONE : GL_BACK;
    l->es.DrawBuffers(1, &buffer);
}

void glReadBuffer(GLenum mode) {
    Layer* l = Live();
    if (!l) return;
    l->FlushStream();
    GLint framebuffer = 0;
    l->es.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    // The same translation as in glDrawBuffer, but decided by the read binding, which can differ
    // from the draw binding.
    l->es.ReadBuffer(framebuffer == 0 ? (mode == GL_NONE ? GL_NONE : GL_BACK) : mode);
}

void glPixelStorei(GLenum pname, GLint param) {
    Layer* l = Live();
    if (!l) return;
    if (pname == GL_PACK_ALIGNMENT) {
        // Not sent to ES: glReadPixels fetches RGBA with an alignment of its own and applies this
        // value when it lays out the caller's rows.
        l->packAlignment = param;  // read-backs are repacked here
    } else if (pname == GL_UNPACK_ALIGNMENT) {
        l->unpackAlignment = param;
        // ES must hold the same value as the layer, since TexImage lets ES read matching data
        // directly with it, and the converting uploads restore it from unpackAlignment.
        l->es.PixelStorei(pname, param);
    }
}

void glFlush(void) {
    Layer* l = Live();
    if (!l) return;
    // The driver cannot flush what it has not been given, so the geometry still collected in the
    // layer goes first.
    l->FlushStream();
    l->es.Flush();
}

void glFinish(void) {
    Layer* l = Live();
    if (!l) return;
    l->FlushStream();
    l->es.Finish();
}

GLenum glGetError(void) {
    Layer& l = L();
    // An error raised by the layer is handed out before one from ES and is cleared by being read.
    // If both exist, the next call reports the ES one, so a caller that loops until GL_NO_ERROR
    // sees both.
    if (l.error != GL_NO_ERROR) {
        const GLenum e = l.error;
        l.error = GL_NO_ERROR;
        return e;
    }
    return l.Ready() ? l.es.GetError() : GL_NO_ERROR;
}

const GLubyte* glGetString(GLenum name) {
    Layer* l = Live();
    if (!l) return nullptr;
    // Starts with the plain version number, as desktop GL version strings do; the string from ES
    // begins with "OpenGL ES" and would confuse code that parses a number from its start. Names
    // not answered here come from ES.
    if (name == GL_VERSION) return reinterpret_cast<const GLubyte*>("1.1 (GL 1.1 layer over OpenGL ES 3.0)");
    if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>("");
    return l->es.GetString(name);
}

// Values the layer tracks are answered from its copies, which needs neither a context nor a round
// trip to the driver. Other names go on to ES, and without a context params is then left as it
// was.
void glGetIntegerv(GLenum pname, GLint* params) {
    Layer& l = L();
    switch (pname) {
        case GL_VIEWPORT: std::memcpy(params, l.viewport, sizeof l.viewport); return;
        case GL_SCISSOR_BOX: std::memcpy(params, l.scissor, sizeof l.scissor); return;
        case GL_MATRIX_MODE: params[0] = static_cast<GLint>(l.matrixMode); return;
        case GL_TEXTURE_BINDING_2D: params[0] = static_cast<GLint>(l.boundTexture); return;
        case GL_UNPACK_ALIGNMENT: params[0] = l.unpackAlignment; return;
        case GL_PACK_ALIGNMENT: params[0] = l.packAlignment; return;
        case GL_LIST_BASE: params[0] = static_cast<GLint>(l.listBase); return;
        case GL_MODELVIEW_STACK_DEPTH: params[0] = static_cast<GLint>(l.modelview.size()); return;
        case GL_PROJECTION_STACK_DEPTH: params[0] = static_cast<GLint>(l.projection.size()); return;
        case GL_MAX_MODELVIEW_STACK_DEPTH:
        // The same limit of 32 that glPushMatrix enforces; change both together.
        case GL_MAX_PROJECTION_STACK_DEPTH: params[0] = 32; return;
        case GL_MAX_LIGHTS: params[0] = 1; return;
        case GL_BLEND_SRC: params[0] = static_cast<GLint>(l.blendSrc); return;
        case GL_BLEND_DST: params[0] = static_cast<GLint>(l.blendDst); return;
        case GL_DEPTH_FUNC: params[0] = static_cast<GLint>(l.depthFunc); return;
        case GL_SHADE_MODEL: params[0] = static_cast<GLint>(l.shadeModel); return;
        case GL_FRONT_FACE: params[0] = static_cast<GLint>(l.frontFace); return;
        // Writes two values, front then back, so the caller's array needs room for both.
        case GL_POLYGON_MODE: params[0] = static_cast<GLint>(l.polygonMode[0]); params[1] = static_cast<GLint>(l.polygonMode[1]); return;
        default: break;
    }
    // Reached only by names not listed above. Live() is asked this late so that the layer's own
    // values can be read before a context exists.
    if (Layer* live = Live()) live->es.GetIntegerv(pname, params);
}

// Matrices are copied as sixteen floats in column-major order, always the top of the stack asked
// for. GL_VIEWPORT is converted here because it has four values, while the integer fallback below
// passes on one.
void glGetFloatv(GLenum pname, GLfloat* params) {
    Layer& l = L();
    switch (pname) {
        case GL_CURRENT_COLOR: std::memcpy(params, l.colour, sizeof l.colour); return;
        case GL_CURRENT_NORMAL: std::memcpy(params, l.normal, sizeof l.normal); return;
        case GL_CURRENT_TEXTURE_COORDS: std::memcpy(params, l.tex, sizeof l.tex); return;
        case GL_COLOR_CLEAR_VALUE: std::memcpy(params, l.clearColour, sizeof l.clearColour); return;
        case GL_DEPTH_CLEAR_VALUE: params[0] = l.clearDepth; return;
        case GL_LINE_WIDTH: params[0] = l.lineWidth; return;
        case GL_MODELVIEW_MATRIX: std::memcpy(params, l.modelview.back().m, 16 * sizeof(float)); return;
        case GL_PROJECTION_MATRIX: std::memcpy(params, l.projection.back().m, 16 * sizeof(float)); return;
        case GL_TEXTURE_MATRIX: std::memcpy(params, l.textureMatrix.back().m, 16 * sizeof(float)); return;
        case GL_LIGHT_MODEL_AMBIENT: std::memcpy(params, l.modelAmbient, sizeof l.modelAmbient); return;
        case GL_VIEWPORT:
            for (int i = 0; i < 4; ++i) params[i] = static_cast<float>(l.viewport[i]);
            return;
        default: break;
    }
    // The fallback goes through glGetIntegerv and returns its first value. The zeroed buffer makes
    // the result 0 when nothing was written, for instance without a context.
    GLint value[16] = {0};
    glGetIntegerv(pname, value);
    params[0] = static_cast<float>(value[0]);
}

void glGetDoublev(GLenum pname, GLdouble* params) {
    GLfloat f[16] = {0};
    glGetFloatv(pname, f);
    const int n = (pname == GL_MODELVIEW_MATRIX || pname == GL_PROJECTION_MATRIX || pname == GL_TEXTURE_MATRIX) ? 16 : 4;
    for (int i = 0; i < n; ++i) params[i] = f[i];
}

void glGetBooleanv(GLenum pname, GLboolean* params) {
    GLint value[4] = {0};
    glGetIntegerv(pname, value);
    params[0] = value[0] != 0;
}

// ---------------------------------------------------------------- matrices

void glMatrixMode(GLenum mode) {
    Layer& l = L();
    // An unknown mode leaves the current stack selected, so Top() and Stack() keep pointing at a
    // stack the layer has.
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE) l.matrixMode = mode;
}

void glLoadIdentity(void) {
    Layer& l = L();
    if (l.compiling) {
        RecordListOp(l, ListOp::kLoadIdentity);
        return;
    }
    // Relies on a default-constructed Matrix being the identity.
    l.Top() = gl11::Matrix();
    // Matrix calls that alter the live top end with this notice, so that work depending on the old
    // matrix is not reused. A new call that writes to Top() needs it as well.
    l.MatrixChanged();
}

void glLoadMatrixf(const GLfloat* m) {
    Layer& l = L();
    std::memcpy(l.Top().m, m, 16 * sizeof(float));
    l.MatrixChanged();
}

void glLoadMatrixd(const GLdouble* m) {
    float f[16];
    // The layer computes in float, so the sixteen doubles are narrowed one by one into a local
    // copy before the float path takes over.
    for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(m[i]);
    glLoadMatrixf(f);
}

void glMultMatrixf(const GLfloat* m) { MultMatrix(m); }

void glMultMatrixd(const GLdouble* m) {
    float f[16];
    for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(m[i]);
    // Goes through the helper, so a matrix given in doubles is recorded in a display list just as
    // one given in floats.
    MultMatrix(f);
}

void glPushMatrix(void) {
    Layer& l = L();
    if (l.compiling) {
        RecordListOp(l, ListOp::kPushMatrix);
        return;
    }
    // The layer reports the overflow itself, since ES has no matrix stacks. The stack is left
    // unchanged, as GL requires of a call that fails.
    if (l.Stack().size() >= 32) {
        l.SetError(GL_STACK_OVERFLOW);
        return;
    }
    // Pushes a copy of the top, so the current matrix has the same value as before and
    // MatrixChanged() is not needed. Passing the vector's own last element is fine: push_back must
    // cope with that even when it reallocates.
    l.Stack().push_back(l.Top());
}

void glPopMatrix(void) {
    Layer& l = L();
    if (l.compiling) {
        RecordListOp(l, ListOp::kPopMatrix);
        return;
    }
    // The last matrix must stay, because Top() and the back() calls elsewhere need a non-empty
    // stack. A pop at depth 1 therefore reports underflow and changes nothing.
    if (l.Stack().size() <= 1) {
        l.SetError(GL_STACK_UNDERFLOW);
        return;
    }
    l.Stack().pop_back();
    // Unlike a push, a pop brings back an earlier matrix that may differ from the one just in use.
    l.MatrixChanged();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    Layer& l = L();
    if (l.compiling) {
        // Recorded as a step and not worked out now: in a list, the translation has to act on
        // whatever matrix is current when the list is called. Rotation and scale are recorded for
        // the same reason.
        RecordListOp(l, ListOp::kTranslate, x, y, z);
        return;
    }
    gl11::Translate(&l.Top(), x, y, z);
    l.MatrixChanged();
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z) {
    glTranslatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    Layer& l = L();
    if (l.compiling) {
        // The angle, in degrees as in GL, goes into a[0] and the axis into a[1] to a[3]; whoever
        // replays the operation must read them in that order.
        RecordListOp(l, ListOp::kRotate, angle, x, y, z);
        return;
    }
    gl11::Rotate(&l.Top(), angle, x, y, z);
    l.MatrixChanged();
}

void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
    glRotatef(static_cast<float>(angle), static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    Layer& l = L();
    if (l.compiling) {
        RecordListOp(l, ListOp::kScale, x, y, z);
        return;
    }
    gl11::Scale(&l.Top(), x, y, z);
    l.MatrixChanged();
}

void glScaled(GLdouble x, GLdouble y, GLdouble z) {
    glScalef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearVal, GLdouble farVal) {
    Layer& l = L();
    // Multiplies the top matrix and does not replace it, so callers load the identity first if
    // they want the projection alone. glFrustum below behaves the same way.
    gl11::Ortho(&l.Top(), static_cast<float>(left), static_cast<float>(right), static_cast<float>(bottom),
                static_cast<float>(top), static_cast<float>(nearVal), static_cast<float>(farVal));
    l.MatrixChanged();
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearVal, GLdouble farVal) {
    Layer& l = L();
    gl11::Frustum(&l.Top(), static_cast<float>(left), static_cast<float>(right), static_cast<float>(bottom),
                  static_cast<float>(top), static_cast<float>(nearVal), static_cast<float>(farVal));
    l.MatrixChanged();
}

// ---------------------------------------------------------------- immediate mode

void glBegin(GLenum mode) {
    Layer& l = L();
    // Compiling a list does not need this check, as its vertices are collected and not drawn.
    // Outside a list without a context the whole glBegin is dropped.
    if (!l.compiling && !l.Ready()) return;
    l.Begin(mode);
}

void glEnd(void) {
    Layer& l = L();
    // Pairs with a dropped glBegin: if that call returned early, inBegin is not set and there is
    // nothing to finish.
    if (!l.inBegin) return;
    l.End();
}

// The glVertex forms differ only in how they fill the four coordinates: two-value calls get z = 0,
// and all but glVertex4f get w = 1. Current colour, normal and texture coordinate are not passed,
// since Vertex works on the layer that holds them.
void glVertex2i(GLint x, GLint y) { L().Vertex(static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f); }
void glVertex2f(GLfloat x, GLfloat y) { L().Vertex(x, y, 0.0f, 1.0f); }
void glVertex2d(GLdouble x, GLdouble y) { L().Vertex(static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { L().Vertex(x, y, z, 1.0f); }
void glVertex3fv(const GLfloat* v) { L().Vertex(v[0], v[1], v[2], 1.0f); }
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    L().Vertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f);
}
void glVertex3i(GLint x, GLint y, GLint z) {
    L().Vertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f);
}
void glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) { L().Vertex(x, y, z, w); }

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { SetNormal(x, y, z); }
void glNormal3fv(const GLfloat* v) { SetNormal(v[0], v[1], v[2]); }
void glNormal3d(GLdouble x, GLdouble y, GLdouble z) {
    SetNormal(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void glColor3f(GLfloat r, GLfloat g, GLfloat b) { SetColour(r, g, b, 1.0f); }
void glColor3fv(const GLfloat* v) { SetColour(v[0], v[1], v[2], 1.0f); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { SetColour(r, g, b, a); }
void glColor4fv(const GLfloat* v) { SetColour(v[0], v[1], v[2], v[3]); }
void glColor3d(GLdouble r, GLdouble g, GLdouble b) {
    SetColour(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
}
// Bytes map 0 to 0.0 and 255 to 1.0, so 51 gives 0.2. The division is by 255 and not 256;
// otherwise full white would stay just below 1.
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) { SetColour(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    SetColour(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void glTexCoord2f(GLfloat s, GLfloat t) { SetTexCoord(s, t); }
void glTexCoord2fv(const GLfloat* v) { SetTexCoord(v[0], v[1]); }
void glTexCoord2d(GLdouble s, GLdouble t) { SetTexCoord(static_cast<float>(s), static_cast<float>(t)); }
// Integer coordinates are taken as they are, not scaled to the 0 to 1 range: 2 means two repeats
// of the texture.
void glTexCoord2i(GLint s, GLint t) { SetTexCoord(static_cast<float>(s), static_cast<float>(t)); }

// ---------------------------------------------------------------- arrays

void glEnableClientState(GLenum array) {
    // Changes the enabled mark alone; the pointer set earlier survives being disabled and enabled
    // again.
    if (gl11::ClientArray* a = ArrayOf(array)) a->enabled = true;
}

void glDisableClientState(GLenum array) {
    if (gl11::ClientArray* a = ArrayOf(array)) a->enabled = false;
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    // Replaces the whole record but carries the enabled mark over, because in GL a pointer call
    // does not switch the array on or off. Nothing is read through the pointer here, so the
    // caller's data must still be there when a draw call uses it.
    L().vertexArray = {L().vertexArray.enabled, size, type, stride, pointer};
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    // Normals have no size argument in GL, so the 3 is filled in here.
    L().normalArray = {L().normalArray.enabled, 3, type, stride, pointer};
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    L().colourArray = {L().colourArray.enabled, size, type, stride, pointer};
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    L().texCoordArray = {L().texCoordArray.enabled, size, type, stride, pointer};
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    Layer& l = L();
    // The same rule as in glBegin: arrays may be drawn into a list being compiled, but drawing at
    // once needs a context.
    if (!l.compiling && !l.Ready()) return;
    l.DrawArrays(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    Layer& l = L();
    if (!l.compiling && !l.Ready()) return;
    l.DrawElements(mode, count, type, indices);
}

// ---------------------------------------------------------------- display lists

GLuint glGenLists(GLsizei range) {
    Layer* l = Live();
    if (!l || range <= 0) return 0;  // no context: no lists (the models then draw in immediate mode)
    // Hands out "range" consecutive names by moving a counter. If nextList is 5, a request for 3
    // returns 5 and leaves 8, so the caller owns 5, 6 and 7. Nothing is added to l->lists, so
    // reserving a name does not make glIsList true by itself.
    const GLuint first = l->nextList;
    l->nextList += static_cast<GLuint>(range);
    return first;
}

void glNewList(GLuint list, GLenum mode) {
    if (Layer* l = Live()) l->NewList(list, mode);
}

void glEndList(void) {
    if (Layer* l = Live()) l->EndList();
}

void glCallList(GLuint list) {
    if (Layer* l = Live()) l->CallList(list);
}

// Calls n lists whose numbers are stored as the given type, each added to the list base. This is
// the usual way to draw text: with the base set to a font's first list, the bytes of a string pick
// the glyphs.
void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    Layer* l = Live();
    if (!l || !lists) return;
    for (GLsizei i = 0; i < n; ++i) {
        GLuint id = 0;
        switch (type) {
            case GL_UNSIGNED_BYTE: id = static_cast<const GLubyte*>(lists)[i]; break;
            // Signed offsets are allowed. A byte of -1 turns into the largest GLuint, and adding
            // it to a list base of 100 wraps around to 99, which is the intended result.
            case GL_BYTE: id = static_cast<GLuint>(static_cast<const GLbyte*>(lists)[i]); break;
            case GL_UNSIGNED_SHORT: id = static_cast<const GLushort*>(lists)[i]; break;
            case GL_SHORT: id = static_cast<GLuint>(static_cast<const GLshort*>(lists)[i]); break;
            case GL_UNSIGNED_INT: id = static_cast<const GLuint*>(lists)[i]; break;
            case GL_INT: id = static_cast<GLuint>(static_cast<const GLint*>(lists)[i]); break;
            case GL_FLOAT: id = static_cast<GLuint>(static_cast<const GLfloat*>(lists)[i]); break;
            // The type is the same for all entries, so an unknown one is found on the first pass
            // and no list has been called by then. With n of 0 the loop does not run and no error
            // is set.
            default: l->SetError(GL_INVALID_ENUM); return;
        }
        l->CallList(l->listBase + id);
    }
}

void glListBase(GLuint base) { L().listBase = base; }

void glDeleteLists(GLuint list, GLsizei range) {
    if (Layer* l = Live()) l->DeleteLists(list, range);
}

// Looks in the map without a context check, so it is GL_FALSE for a name that is not there and
// adds no entry.
GLboolean glIsList(GLuint list) { return L().lists.count(list) ? GL_TRUE : GL_FALSE; }

// ---------------------------------------------------------------- lighting

void glLightfv(GLenum light, GLenum pname, const GLfloat* params) {
    // Only the first light exists here; parameters for other lights are dropped, in line with
    // GL_MAX_LIGHTS being reported as 1.
    if (light == GL_LIGHT0) LightParameter(pname, params);
}

void glLightf(GLenum light, GLenum pname, GLfloat param) {
    // One value: the spot and attenuation parameters only.
    if (light != GL_LIGHT0 || pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR ||
        pname == GL_POSITION || pname == GL_SPOT_DIRECTION)
        return;
    // Padded to four values, so LightParameter gets an array of the size it may read. The vector
    // parameters were turned away above, because zeros would otherwise be taken as their missing
    // parts.
    const GLfloat value[4] = {param, 0, 0, 0};
    LightParameter(pname, value);
}

void glLighti(GLenum light, GLenum pname, GLint param) { glLightf(light, pname, static_cast<float>(param)); }

void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) { MaterialParameter(face, pname, params); }

void glMaterialf(GLenum face, GLenum pname, GLfloat param) {
    // Lets only shininess through, as the other material values are colours that one number cannot
    // describe.
    if (pname != GL_SHININESS) return;  // the one material value given alone
    const GLfloat value[4] = {param, 0, 0, 0};
    MaterialParameter(face, pname, value);
}

void glMateriali(GLenum face, GLenum pname, GLint param) { glMaterialf(face, pname, static_cast<float>(param)); }

void glLightModelfv(GLenum pname, const GLfloat* params) {
    Layer& l = L();
    // Other light-model settings are ignored, and the same ambient colour given again does not
    // break up the stream.
    if (pname != GL_LIGHT_MODEL_AMBIENT || Same4(params, l.modelAmbient)) return;
    l.FlushStream();
    std::memcpy(l.modelAmbient, params, sizeof l.modelAmbient);
    l.LightingChanged();
}

void glLightModelf(GLenum, GLfloat) {}  // one-sided lighting with a viewer at infinity
void glLightModeli(GLenum, GLint) {}

void glColorMaterial(GLenum, GLenum mode) {
    Layer& l = L();
    if (l.colourMaterialMode == mode) return;
    l.FlushStream();
    l.colourMaterialMode = mode;
    // The newly chosen reflectance has to take on the current colour now, not at the next glColor
    // call. This follows the flush, so pending geometry keeps the old material.
    l.TrackColour();
    l.LightingChanged();
}

// ---------------------------------------------------------------- textures

void glGenTextures(GLsizei n, GLuint* textures) {
    Layer* l = Live();
    if (!l) return;
    l->es.GenTextures(n, textures);
    // A new name starts with a fresh record, which also replaces anything still held under that
    // number.
    for (GLsizei i = 0; i < n; ++i) l->textures[textures[i]] = gl11::TextureInfo();
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
    Layer* l = Live();
    if (!l) return;
    // Collected geometry may still need these textures, so it is drawn while they exist.
    l->FlushStream();
    for (GLsizei i = 0; i < n; ++i) {
        // Name 0 is the default texture and cannot be deleted; GL ignores it silently, and so its
        // record is kept.
        if (textures[i] == 0) continue;
        l->textures.erase(textures[i]);
        // ES itself falls back to texture 0 when the bound one is deleted, and the copy must
        // follow. Otherwise, if the driver hands the same number out again, glBindTexture would
        // think it already bound and skip the call.
        if (l->boundTexture == textures[i]) l->boundTexture = 0;
    }
    l->es.DeleteTextures(n, textures);
    ++l->textureVersion;
}

// Name 0 is answered with GL_FALSE whatever the map holds.
GLboolean glIsTexture(GLuint texture) { return texture && L().textures.count(texture) ? GL_TRUE : GL_FALSE; }

// While a list compiles, the texture name is recorded and the live binding stays. Otherwise a
// repeated bind returns early, which lets shapes sharing a texture stay in one stream.
void glBindTexture(GLenum target, GLuint texture) {
    Layer& l = L();
    if (l.compiling) {
        ListOp op;
        op.kind = ListOp::kBindTexture;
        op.name = texture;
        l.compileList->ops.push_back(op);
        return;
    }
    // Ready() is tested last and before boundTexture changes, so a bind without a context is not
    // remembered as done.
    if (target != GL_TEXTURE_2D || l.boundTexture == texture || !l.Ready()) return;
    l.FlushStream();
    l.boundTexture = texture;
    l.es.BindTexture(GL_TEXTURE_2D, texture);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint,
                  GLenum format, GLenum type, const GLvoid* pixels) {
    if (target != GL_TEXTURE_2D) return;  // proxies and other targets: the show makes none
    TexImage(level, internalFormat, width, height, format, type, pixels);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const GLvoid* pixels) {
    Layer* l = Live();
    if (!l || target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE || !pixels) return;
    l->FlushStream();
    // The stored texture decides the layout, not the format of the new pixels, because ES wants
    // sub-image data to match the storage. RGB pixels written into a luminance texture are thus
    // turned to grey from their red, as the first upload did.
    const Kind kind = KindOf(l->Bound().internalFormat);
    const std::vector<unsigned char> converted = Convert(kind, width, height, format, pixels, l->unpackAlignment);
    const bool rgbLike = kind == Kind::kRgb || kind == Kind::kLuminance;
    l->es.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    l->es.TexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, rgbLike ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE,
                        converted.data());
    l->es.PixelStorei(GL_UNPACK_ALIGNMENT, l->unpackAlignment);
}

void glCopyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                      GLsizei height, GLint) {
    Layer* l = Live();
    if (!l || target != GL_TEXTURE_2D || level < 0 || level >= 16) return;
    // The copy reads the framebuffer, so everything issued so far must be in it first.
    l->FlushStream();
    const Kind kind = KindOf(static_cast<GLint>(internalFormat));
    // A luminance copy is kept as RGB and sampled red as grey (L is R).
    const bool rgbLike = kind == Kind::kRgb || kind == Kind::kLuminance;
    l->es.CopyTexImage2D(GL_TEXTURE_2D, level, rgbLike ? GL_RGB : GL_RGBA, x, y, width, height, 0);
    gl11::TextureInfo& t = l->Bound();
    t.width[level] = width;
    t.height[level] = height;
    if (level == 0) {
        t.internalFormat = static_cast<GLint>(internalFormat);
        // Set here but cleared by TexImage: a copy holds the screen's real red, green and blue,
        // and no conversion step has spread the red. The mark tells these textures apart from
        // uploaded luminance ones.
        t.luminance = kind == Kind::kLuminance || kind == Kind::kLuminanceAlpha;
    }
    ++l->textureVersion;
}

void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                         GLsizei width, GLsizei height) {
    Layer* l = Live();
    if (!l || target != GL_TEXTURE_2D) return;
    // Needed twice over: the copy must see the finished picture, and pending geometry may sample
    // the texels it overwrites.
    l->FlushStream();
    l->es.CopyTexSubImage2D(GL_TEXTURE_2D, level, xoffset, yoffset, x, y, width, height);
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    Layer* l = Live();
    if (!l || target != GL_TEXTURE_2D) return;
    l->FlushStream();
    // The filters are noted in the texture's record as well as sent to ES, where they belong to
    // the texture bound at this moment.
    if (pname == GL_TEXTURE_MIN_FILTER) l->Bound().minFilter = static_cast<GLenum>(param);
    if (pname == GL_TEXTURE_MAG_FILTER) l->Bound().magFilter = static_cast<GLenum>(param);
    // ES 3.0 has no GL_CLAMP and would answer GL_INVALID_ENUM, leaving the texture repeating.
    // GL_CLAMP_TO_EDGE is the closest mode it offers.
    if ((pname == GL_TEXTURE_WRAP_S || pname == GL_TEXTURE_WRAP_T) && param == GL_CLAMP) param = GL_CLAMP_TO_EDGE;
    ++l->textureVersion;
    l->es.TexParameteri(GL_TEXTURE_2D, pname, param);
}

void glTexParameterf(GLenum target, GLenum pname, GLfloat param) {
    glTexParameteri(target, pname, static_cast<GLint>(param));
}

void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params) {
    Layer& l = L();
    // Zeroed before any check, so a wrong target, a level outside 0 to 15 or an unrecorded texture
    // yields 0 and not a leftover from the caller.
    params[0] = 0;
    if (target != GL_TEXTURE_2D || level < 0 || level >= 16) return;
    auto found = l.textures.find(l.boundTexture);
    if (found == l.textures.end()) return;
    const gl11::TextureInfo& t = found->second;
    if (pname == GL_TEXTURE_WIDTH) params[0] = t.width[level];
    if (pname == GL_TEXTURE_HEIGHT) params[0] = t.height[level];
    // A level without an image reports 1, the initial value GL 1.1 gives. For the others it is the
    // format as the user asked for it at level 0, not the GL_RGB8 or GL_RGBA8 used underneath.
    if (pname == GL_TEXTURE_INTERNAL_FORMAT) params[0] = t.width[level] > 0 ? t.internalFormat : 1;
}

// The environment mode is state of the layer alone, as ES 3.0 has no such call. It still needs the
// flush, because it changes how collected geometry is coloured.
void glTexEnvf(GLenum target, GLenum pname, GLfloat param) {
    Layer& l = L();
    if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_MODE) return;
    const GLenum mode = static_cast<GLenum>(param);
    if (l.texEnvMode == mode) return;
    l.FlushStream();
    l.texEnvMode = mode;
}

// The enum travels through a float without loss: floats hold whole numbers exactly up to 16777216,
// and GL_MODULATE, for one, is 8448.
void glTexEnvi(GLenum target, GLenum pname, GLint param) { glTexEnvf(target, pname, static_cast<float>(param)); }

void glTexGenf(GLenum coord, GLenum pname, GLfloat param) {
    Layer& l = L();
    if (pname != GL_TEXTURE_GEN_MODE || (coord != GL_S && coord != GL_T)) return;
    const GLenum mode = static_cast<GLenum>(param);
    // Index 0 is for S and index 1 for T; each has its own mode, so callers set both to get a
    // sphere map.
    GLenum& target = l.texGenMode[coord == GL_S ? 0 : 1];
    if (target == mode) return;
    l.FlushStream();
    target = mode;  // sphere maps are generated; the other modes leave the coordinate as given
}

void glTexGeni(GLenum coord, GLenum pname, GLint param) { glTexGenf(coord, pname, static_cast<float>(param)); }

// ---------------------------------------------------------------- reading back

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels) {
    Layer* l = Live();
    if (!l || width <= 0 || height <= 0) return;
    if (type != GL_UNSIGNED_BYTE || (format != GL_RGB && format != GL_RGBA && format != GL_LUMINANCE)) {
        l->SetError(GL_INVALID_ENUM);
        return;
    }
    l->FlushStream();
    // RGBA bytes are the read-back that ES supports for ordinary colour buffers, while
    // GL_LUMINANCE is not a format it promises. Going through four bytes per pixel serves all
    // three requests in one way.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // An RGBA row is a multiple of four bytes at any width, so alignment 4 adds no padding and the
    // rows lie directly behind each other, as the copy below assumes.
    l->es.PixelStorei(GL_PACK_ALIGNMENT, 4);
    l->es.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const int components = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    size_t rowBytes = static_cast<size_t>(width) * components;
    const size_t a = static_cast<size_t>(l->packAlignment > 0 ? l->packAlignment : 1);
    // The distance between row starts in the caller's memory. Five RGB pixels take 15 bytes, and
    // with pack alignment 4 the rows start 16 bytes apart; the padding byte is not written. The
    // caller's buffer has to be sized for this.
    const size_t stride = (rowBytes + a - 1) / a * a;
    unsigned char* out = static_cast<unsigned char*>(pixels);
    for (GLsizei row = 0; row < height; ++row) {
        const unsigned char* in = rgba.data() + static_cast<size_t>(row) * width * 4;
        unsigned char* o = out + stride * static_cast<size_t>(row);
        // Takes the first 1, 3 or 4 bytes of each RGBA pixel, so GL_RGB drops alpha and
        // GL_LUMINANCE delivers the red byte.
        for (GLsizei i = 0; i < width; ++i) std::memcpy(o + static_cast<size_t>(i) * components, in + i * 4, components);
    }
}

// ---------------------------------------------------------------- framebuffer objects

void glGenFramebuffers(GLsizei n, GLuint* framebuffers) {
    // Making names changes nothing that is drawn, so no flush is needed, unlike in the calls that
    // delete, bind or attach.
    if (Layer* l = Live()) l->es.GenFramebuffers(n, framebuffers);
}

void glDeleteFramebuffers(GLsizei n, const GLuint* framebuffers) {
    if (Layer* l = Live()) {
        l->FlushStream();
        l->es.DeleteFramebuffers(n, framebuffers);
    }
}

void glBindFramebuffer(GLenum target, GLuint framebuffer) {
    if (Layer* l = Live()) {
        // Pending geometry belongs to the framebuffer bound until now; without the flush it would
        // be drawn into the new one.
        l->FlushStream();
        l->es.BindFramebuffer(target, framebuffer);
    }
}

void glGenRenderbuffers(GLsizei n, GLuint* renderbuffers) {
    if (Layer* l = Live()) l->es.GenRenderbuffers(n, renderbuffers);
}

void glDeleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) {
    if (Layer* l = Live()) {
        l->FlushStream();
        l->es.DeleteRenderbuffers(n, renderbuffers);
    }
}

void glBindRenderbuffer(GLenum target, GLuint renderbuffer) {
    // This binding only selects the object for later storage calls and does not affect where
    // drawing goes, so the stream may stay pending.
    if (Layer* l = Live()) l->es.BindRenderbuffer(target, renderbuffer);
}

void glRenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) {
    if (Layer* l = Live()) l->es.RenderbufferStorage(target, internalformat, width, height);
}

void glRenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum internalformat, GLsizei width,
                                      GLsizei height) {
    if (Layer* l = Live()) l->es.RenderbufferStorageMultisample(target, samples, internalformat, width, height);
}

void glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer) {
    if (Layer* l = Live()) {
        // Swapping an attachment changes where the bound framebuffer's pixels are kept, so earlier
        // geometry is drawn into the old one first.
        l->FlushStream();
        l->es.FramebufferRenderbuffer(target, attachment, renderbuffertarget, renderbuffer);
    }
}

GLenum glCheckFramebufferStatus(GLenum target) {
    Layer* l = Live();
    // Without a context the answer is 0, which GL also uses for an error. It differs from
    // GL_FRAMEBUFFER_COMPLETE, so a caller that tests for completeness takes it as a failure.
    return l ? l->es.CheckFramebufferStatus(target) : 0;
}

void glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
                       GLint dstY1, GLbitfield mask, GLenum filter) {
    if (Layer* l = Live()) {
        // The blit must copy finished pixels, including geometry that is still waiting in the
        // layer.
        l->FlushStream();
        l->es.BlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
    }
}

// ---------------------------------------------------------------- the layer's own

void* zelvane_gl11_proc_address(const char* name) {
    struct Entry {
        const char* name;
        void* function;
    };
    // Holds the framebuffer-object calls only. A new call of this sort needs a line here as well
    // as its definition, or the lookup gives null; so does a GL 1.1 name such as glVertex3f, which
    // callers link directly.
    static const Entry entries[] = {
        {"glGenFramebuffers", reinterpret_cast<void*>(&glGenFramebuffers)},
        {"glDeleteFramebuffers", reinterpret_cast<void*>(&glDeleteFramebuffers)},
        {"glBindFramebuffer", reinterpret_cast<void*>(&glBindFramebuffer)},
        {"glGenRenderbuffers", reinterpret_cast<void*>(&glGenRenderbuffers)},
        {"glDeleteRenderbuffers", reinterpret_cast<void*>(&glDeleteRenderbuffers)},
        {"glBindRenderbuffer", reinterpret_cast<void*>(&glBindRenderbuffer)},
        {"glRenderbufferStorage", reinterpret_cast<void*>(&glRenderbufferStorage)},
        {"glRenderbufferStorageMultisample", reinterpret_cast<void*>(&glRenderbufferStorageMultisample)},
        {"glFramebufferRenderbuffer", reinterpret_cast<void*>(&glFramebufferRenderbuffer)},
        {"glCheckFramebufferStatus", reinterpret_cast<void*>(&glCheckFramebufferStatus)},
        {"glBlitFramebuffer", reinterpret_cast<void*>(&glBlitFramebuffer)},
    };
    // strcmp must not be given null, so a missing name is answered before the search. The match is
    // exact, so a name with an EXT or ARB ending is not found.
    if (!name) return nullptr;
    for (const Entry& e : entries)
        if (std::strcmp(e.name, name) == 0) return e.function;
    return nullptr;
}

}  // extern "C"
