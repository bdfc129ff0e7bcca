/*
 * Builds triangle soups from outlines, profiles and paths, places them with affine transforms,
 * gives them normals and texture coordinates, and serialises them. Most primitives pass through
 * Mesh::Tri or Mesh::Quad, which drop triangles without area and store a flat face normal;
 * Ellipsoid pushes finished vertices itself. SmoothNormals and the projections then rework the
 * mesh in place from its positions, so they belong after the shape is settled. EncodeBin derives
 * tangents from positions, normals and texture coordinates, which must be in place by then.
 */
#include "models/mesh.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "common/files.h"

namespace bake {
namespace models {

// ---------------------------------------------------------------- transforms

Xform Xform::Translate(const Vec3& v) {
    Xform x;
    x.t = v;
    return x;
}

Xform Xform::Scale(float sx, float sy, float sz) {
    Xform x;
    x.m[0][0] = sx;
    x.m[1][1] = sy;
    x.m[2][2] = sz;
    return x;
}

Xform Xform::RotX(float deg) {
    float c = std::cos(Radians(deg)), s = std::sin(Radians(deg));
    Xform x;
    x.m[1][1] = c;
    x.m[1][2] = -s;
    x.m[2][1] = s;
    x.m[2][2] = c;
    return x;
}

Xform Xform::RotY(float deg) {
    float c = std::cos(Radians(deg)), s = std::sin(Radians(deg));
    Xform x;
    x.m[0][0] = c;
    x.m[0][2] = s;
    x.m[2][0] = -s;
    x.m[2][2] = c;
    return x;
}

Xform Xform::RotZ(float deg) {
    float c = std::cos(Radians(deg)), s = std::sin(Radians(deg));
    Xform x;
    x.m[0][0] = c;
    x.m[0][1] = -s;
    x.m[1][0] = s;
    x.m[1][1] = c;
    return x;
}

Xform Xform::AlignY(const Vec3& dirIn) {
    Vec3 y = Normalize(dirIn);
    // The helper must not be parallel to y, or the cross product vanishes. For dirIn (0, 1, 0) it
    // is +x, giving z = (0, 0, 1) and x = (1, 0, 0), the identity.
    Vec3 helper = std::fabs(y.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
    Vec3 z = Normalize(Cross(helper, y));
    Vec3 x = Cross(y, z);
    Xform r;
    // The columns are the images of the three axes, so the middle one carries +y onto the wanted
    // direction.
    r.m[0][0] = x.x; r.m[0][1] = y.x; r.m[0][2] = z.x;
    r.m[1][0] = x.y; r.m[1][1] = y.y; r.m[1][2] = z.y;
    r.m[2][0] = x.z; r.m[2][1] = y.z; r.m[2][2] = z.z;
    return r;
}

Xform Xform::operator*(const Xform& o) const {
    Xform r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    // Applying o first gives m * (o.m * p + o.t) + t, so o's translation goes through this whole
    // transform, not just its matrix.
    r.t = Point(o.t);
    return r;
}

// Leaves out t, since a direction does not change when the part is moved.
Vec3 Xform::Vector(const Vec3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Vec3 Xform::Point(const Vec3& p) const { return Vector(p) + t; }

Vec3 Xform::Normal(const Vec3& n) const {
    // Cofactor matrix = determinant x inverse transpose; the scale drops out.
    float c[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the indices cyclically builds the alternating cofactor signs into the
            // products, so no separate sign table is needed.
            int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            c[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    float det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    Vec3 r(c[0][0] * n.x + c[0][1] * n.y + c[0][2] * n.z, c[1][0] * n.x + c[1][1] * n.y + c[1][2] * n.z,
           c[2][0] * n.x + c[2][1] * n.y + c[2][2] * n.z);
    // A negative determinant turns the cofactor result round, and negating it turns it back. Under
    // Scale(-1, 1, 1) the normal (1, 0, 0) first comes out as (1, 0, 0), then becomes (-1, 0, 0).
    return Normalize(det < 0 ? -r : r);
}

// ---------------------------------------------------------------- meshes

namespace {

// The cross product's length is twice the area, measured against the longer squared edge from a.
// The limit is therefore relative: a right triangle with legs of 0.001 is kept, while a long
// sliver is dropped.
bool HasArea(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 ab = b - a, ac = c - a;
    float cr = Length(Cross(ab, ac));
    float scale = std::max(Dot(ab, ab), Dot(ac, ac));
    return cr > 1e-6f * scale && cr > 0;
}

// Left unnormalised on purpose: its length is twice the triangle's area, which SmoothNormals uses
// as the weight.
Vec3 FaceNormal(const Mesh& m, size_t tri) {
    const Vec3& a = m.v[3 * tri].p;
    return Cross(m.v[3 * tri + 1].p - a, m.v[3 * tri + 2].p - a);
}

}  // namespace

// Stores three vertices of its own for the triangle, with the flat face normal and u, v left at 0.
// A dropped triangle adds nothing, so callers can't count on a fixed number of vertices per call.
void Mesh::Tri(const Vec3& a, const Vec3& b, const Vec3& c) {
    if (!HasArea(a, b, c)) return;
    Vec3 n = Normalize(Cross(b - a, c - a));
    Vertex va, vb, vc;
    va.p = a;
    vb.p = b;
    vc.p = c;
    va.n = vb.n = vc.n = n;
    v.push_back(va);
    v.push_back(vb);
    v.push_back(vc);
}

void Mesh::Append(const Mesh& o) { v.insert(v.end(), o.v.begin(), o.v.end()); }

void Mesh::Transform(const Xform& x) {
    for (Vertex& vx : v) {
        vx.p = x.Point(vx.p);
        vx.n = x.Normal(vx.n);
    }
    // Only the winding depends on this sign; Xform::Normal has already allowed for a mirror in the
    // normals.
    float det = x.m[0][0] * (x.m[1][1] * x.m[2][2] - x.m[1][2] * x.m[2][1]) -
                x.m[0][1] * (x.m[1][0] * x.m[2][2] - x.m[1][2] * x.m[2][0]) +
                x.m[0][2] * (x.m[1][0] * x.m[2][1] - x.m[1][1] * x.m[2][0]);
    if (det < 0) {  // a mirror turns the winding inside out
        for (size_t i = 0; i + 2 < v.size(); i += 3) std::swap(v[i + 1], v[i + 2]);
    }
}

// Swapping two corners reverses the cross product of the edges. Whole vertices are swapped, so
// texture coordinates stay with their positions.
void Mesh::Flip() {
    for (size_t i = 0; i + 2 < v.size(); i += 3) std::swap(v[i + 1], v[i + 2]);
    for (Vertex& vx : v) vx.n = -vx.n;
}

// Sums six times the signed volume of the tetrahedra between the origin and the triangles. For a
// closed part the origin's position cancels out and outward winding gives a positive result; for
// an open sheet the value depends on where it lies.
float Mesh::SignedVolume() const {
    double vol = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) vol += Dot(v[i].p, Cross(v[i + 1].p, v[i + 2].p));
    return static_cast<float>(vol / 6.0);
}

void Mesh::OrientOutward() {
    if (SignedVolume() < 0) Flip();
}

// An empty mesh returns the starting value 1e30, and Max returns -1e30, so callers see a minimum
// above the maximum.
Vec3 Mesh::Min() const {
    Vec3 r(1e30f, 1e30f, 1e30f);
    for (const Vertex& vx : v) r = {std::min(r.x, vx.p.x), std::min(r.y, vx.p.y), std::min(r.z, vx.p.z)};
    return r;
}

Vec3 Mesh::Max() const {
    Vec3 r(-1e30f, -1e30f, -1e30f);
    for (const Vertex& vx : v) r = {std::max(r.x, vx.p.x), std::max(r.y, vx.p.y), std::max(r.z, vx.p.z)};
    return r;
}

namespace {

using Key = std::tuple<long long, long long, long long>;
// Rounds to the nearest multiple of 1/256, so 1.0 and 1.001 both give 256 and share a key. Integer
// keys let corners that differ by rounding error meet in the map.
Key PosKey(const Vec3& p) {
    const float q = 256.0f;  // positions closer than 1/256 unit weld
    return Key(std::llround(p.x * q), std::llround(p.y * q), std::llround(p.z * q));
}

}  // namespace

void SmoothNormals(Mesh& m, float creaseDeg) {
    size_t tris = m.Triangles();
    std::vector<Vec3> face(tris), unit(tris);
    for (size_t f = 0; f < tris; ++f) {
        face[f] = FaceNormal(m, f);
        unit[f] = Normalize(face[f]);
    }
    // The soup has no shared vertices, so neighbours are found by position. Dividing a vertex
    // index by 3 gives its triangle, which relies on the vertex count being a multiple of three.
    std::map<Key, std::vector<size_t>> groups;  // position -> triangles touching it
    for (size_t i = 0; i < m.v.size(); ++i) groups[PosKey(m.v[i].p)].push_back(i / 3);
    // The cap at 180 matters because the cosine rises again beyond it: 270 degrees would act like
    // 90.
    float cosCrease = std::cos(Radians(std::min(creaseDeg, 180.0f)));
    for (size_t i = 0; i < m.v.size(); ++i) {
        size_t f = i / 3;
        Vec3 sum;
        for (size_t g : groups[PosKey(m.v[i].p)]) {
            // Neighbours are compared with this corner's own face, so two corners at one position
            // can end up with different normals across a crease. The small slack keeps coplanar
            // faces together at 0 degrees despite rounding.
            if (g == f || Dot(unit[f], unit[g]) >= cosCrease - 1e-6f) sum += face[g];
        }
        // When the sum cancels out or points away from the face, the flat normal is used instead.
        m.v[i].n = Dot(sum, unit[f]) > 0 ? Normalize(sum) : unit[f];
    }
}

// ---------------------------------------------------------------- texture projections

void ProjectPlanar(Mesh& m, const Vec3& origin, const Vec3& uAxis, const Vec3& vAxis, float size) {
    for (Vertex& vx : m.v) {
        Vec3 d = vx.p - origin;
        // The origin lands on 0.5, the middle of the texture. With a unit axis and size 4, a point
        // 2 units along it gets 1.0; results outside 0..1 are not clamped.
        vx.u = Dot(d, uAxis) / size + 0.5f;
        vx.v = Dot(d, vAxis) / size + 0.5f;
    }
}

void ProjectBox(Mesh& m, const Vec3& origin, float size) {
    for (size_t f = 0; f < m.Triangles(); ++f) {
        Vec3 n = FaceNormal(m, f);
        float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        for (int k = 0; k < 3; ++k) {
            Vertex& vx = m.v[3 * f + k];
            Vec3 d = vx.p - origin;
            float u, v;
            // The choice is made per face, so corners at one position may get different
            // coordinates on neighbouring faces. Ties go to y first, then x.
            if (ay >= ax && ay >= az) {
                u = d.x;
                v = n.y > 0 ? -d.z : d.z;
            } else if (ax >= az) {
                // The sign follows the side the face looks to, so that u runs to the right when
                // seen from outside and the texture is not mirrored on opposite faces.
                u = n.x > 0 ? -d.z : d.z;
                v = d.y;
            } else {
                u = n.z > 0 ? d.x : -d.x;
                v = d.y;
            }
            vx.u = u / size + 0.5f;
            vx.v = v / size + 0.5f;
        }
    }
}

// ---------------------------------------------------------------- outlines

namespace {

// Shoelace sum: twice the signed area, positive for a counter-clockwise outline. A unit square
// gives 2.
float Area2(const std::vector<Vec2>& poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2& p = poly[i];
        const Vec2& q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

// Moves every point along the mitred outward normal of a counter-clockwise
// outline by d (negative insets).
std::vector<Vec2> Offset(const std::vector<Vec2>& poly, float d) {
    size_t n = poly.size();
    std::vector<Vec2> out(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
        Vec2 e1 = b - a, e2 = c - b;
        float l1 = std::sqrt(e1.x * e1.x + e1.y * e1.y), l2 = std::sqrt(e2.x * e2.x + e2.y * e2.y);
        // Turning an edge clockwise by 90 degrees gives its outward normal: the bottom edge (1, 0)
        // yields (0, -1). Neighbouring points must differ, because the edge length is a divisor.
        Vec2 n1(e1.y / l1, -e1.x / l1), n2(e2.y / l2, -e2.x / l2);
        Vec2 mid = n1 + n2;
        float ml = std::sqrt(mid.x * mid.x + mid.y * mid.y);
        // The two normals cancel where the outline doubles back on itself, leaving no mitre
        // direction, so the first edge's normal is used.
        if (ml < 1e-6f) {
            out[i] = b + n1 * d;
            continue;
        }
        mid = mid * (1.0f / ml);
        float cosHalf = mid.x * n1.x + mid.y * n1.y;
        // Dividing by the cosine keeps the moved edges at distance d: a right angle has cosHalf
        // 0.707, so the point moves 1.414 d. The floor of 0.35 limits spikes at sharp corners to
        // about 2.86 d.
        float len = d / std::max(cosHalf, 0.35f);
        out[i] = b + mid * len;
    }
    return out;
}

// Points on an edge count as inside. The corners must be counter-clockwise, or the signs come out
// reversed.
bool PointInTri(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    auto side = [](const Vec2& o, const Vec2& x, const Vec2& y) {
        return (x.x - o.x) * (y.y - o.y) - (x.y - o.y) * (y.x - o.x);
    };
    float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Ear clipping of a simple counter-clockwise polygon; returns index triples.
std::vector<int> Triangulate(const std::vector<Vec2>& poly) {
    std::vector<int> idx(poly.size());
    for (size_t i = 0; i < poly.size(); ++i) idx[i] = static_cast<int>(i);
    std::vector<int> out;
    int guard = 0;
    // Each pass clips one ear and starts over, so n points give n - 2 triangles when an ear is
    // found each time. The guard bounds the number of passes.
    while (idx.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            const Vec2 &a = poly[ia], &b = poly[ib], &c = poly[ic];
            float cr = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            // Collinear corners are skipped too, since they would make a triangle without area.
            if (cr <= 0) continue;  // reflex
            bool inside = false;
            for (int j : idx) {
                // The ear's own corners lie on its edges, and PointInTri would report them as
                // inside.
                if (j == ia || j == ib || j == ic) continue;
                if (PointInTri(poly[j], a, b, c)) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        // With no ear left to clip, the loop ends and the triangles found so far are returned.
        if (!clipped) break;
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

Vec3 At(const Vec2& p, float z) { return {p.x, p.y, z}; }

// Side bands between consecutive rings of a counter-clockwise outline, the
// rings ordered from the front (high z) to the back.
void Bands(Mesh& m, const std::vector<std::vector<Vec2>>& rings, const std::vector<float>& zs, bool inward) {
    // Points are paired by index, so the rings need equal counts and the same starting point.
    // Offset keeps both.
    size_t n = rings[0].size();
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + 1) % n;
            Vec3 ti = At(rings[r][i], zs[r]), bi = At(rings[r + 1][i], zs[r + 1]);
            Vec3 tj = At(rings[r][j], zs[r]), bj = At(rings[r + 1][j], zs[r + 1]);
            // An inward band is the wall of a hole: the reversed corner order makes it face the
            // empty middle.
            if (inward)
                m.Quad(tj, bj, bi, ti);
            else
                m.Quad(ti, bi, bj, tj);
        }
    }
}

}  // namespace

std::vector<Vec2> RoundedRect(float w, float h, float radius, int cornerSteps) {
    std::vector<Vec2> out;
    float hx = w / 2 - radius, hy = h / 2 - radius;
    // Centres run counter-clockwise from the lower right, matching arcs that start at -90, 0, 90
    // and 180 degrees.
    const Vec2 centres[4] = {{hx, -hy}, {hx, hy}, {-hx, hy}, {-hx, -hy}};
    for (int c = 0; c < 4; ++c) {
        for (int s = 0; s <= cornerSteps; ++s) {
            float a = Radians(-90.0f + 90.0f * c + 90.0f * s / std::max(cornerSteps, 1));
            Vec2 p = centres[c] + Vec2(std::cos(a), std::sin(a)) * radius;
            // Without a radius the arc's points coincide, so one per corner is kept; repeats would
            // give Offset an edge of length zero. A 4 x 2 rectangle starts at (2, -1), then (2,
            // 1).
            if (radius <= 0 && s > 0) break;
            out.push_back(p);
        }
    }
    return out;
}

std::vector<Vec2> Superellipse(float w, float h, float power, int points) {
    std::vector<Vec2> out;
    for (int i = 0; i < points; ++i) {
        float a = 2 * kPi * i / points;
        float c = std::cos(a), s = std::sin(a);
        // The power is taken of the absolute value, because a negative base with a fractional
        // exponent gives NaN, and copysign restores the quadrant. Power 2 gives an ellipse; power
        // 4 moves the 45 degree factor from 0.707 to 0.841, towards the corner.
        float x = std::copysign(std::pow(std::fabs(c), 2.0f / power), c);
        float y = std::copysign(std::pow(std::fabs(s), 2.0f / power), s);
        out.push_back({x * w / 2, y * h / 2});
    }
    return out;
}

// ---------------------------------------------------------------- primitives

Mesh Extrude(const std::vector<Vec2>& outlineIn, float z0, float z1, float bevel) {
    std::vector<Vec2> outline = outlineIn;
    // Bands, Offset and Triangulate rely on counter-clockwise order, so a clockwise outline is
    // reversed first.
    if (Area2(outline) < 0) std::reverse(outline.begin(), outline.end());
    Mesh m;
    std::vector<std::vector<Vec2>> rings;
    std::vector<float> zs;
    if (bevel > 0) {
        std::vector<Vec2> inset = Offset(outline, -bevel);
        // The end rings are inset and the full outline sits one bevel deep. For z 0 to 10 and
        // bevel 1 the depths are 10, 9, 1 and 0; the length must be at least twice the bevel to
        // keep them in order.
        rings = {inset, outline, outline, inset};
        zs = {z1, z1 - bevel, z0 + bevel, z0};
    } else {
        rings = {outline, outline};
        zs = {z1, z0};
    }
    Bands(m, rings, zs, false);
    const std::vector<Vec2>& front = rings.front();
    // First and last ring are the same outline, so one triangulation serves both caps, with two
    // corners swapped at the back.
    std::vector<int> tris = Triangulate(front);
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        m.Tri(At(front[tris[i]], z1), At(front[tris[i + 1]], z1), At(front[tris[i + 2]], z1));
        m.Tri(At(front[tris[i]], z0), At(front[tris[i + 2]], z0), At(front[tris[i + 1]], z0));
    }
    return m;
}

Mesh ExtrudeRing(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, float z0, float z1,
                 float bevel) {
    Mesh m;
    std::vector<std::vector<Vec2>> ro, ri;
    std::vector<float> zs;
    if (bevel > 0) {
        // The outer edge shrinks while the hole widens, so both rims slope towards the solid.
        // Unlike Extrude, nothing is reversed here: both outlines must already be
        // counter-clockwise.
        std::vector<Vec2> oi = Offset(outer, -bevel), io = Offset(inner, bevel);
        ro = {oi, outer, outer, oi};
        ri = {io, inner, inner, io};
        zs = {z1, z1 - bevel, z0 + bevel, z0};
    } else {
        ro = {outer, outer};
        ri = {inner, inner};
        zs = {z1, z0};
    }
    Bands(m, ro, zs, false);
    Bands(m, ri, zs, true);
    size_t n = outer.size();
    const std::vector<Vec2>&fo = ro.front(), &fi = ri.front();
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        // The caps join point i of one outline to point i of the other, so no triangulation is
        // needed.
        m.Quad(At(fo[i], z1), At(fo[j], z1), At(fi[j], z1), At(fi[i], z1));
        m.Quad(At(fo[j], z0), At(fo[i], z0), At(fi[i], z0), At(fi[j], z0));
    }
    return m;
}

Mesh Box(const Vec3& lo, const Vec3& hi, float bevel) {
    float w = hi.x - lo.x, h = hi.y - lo.y;
    std::vector<Vec2> outline;
    if (bevel > 0) {
        float b = bevel;
        // Cuts the four upright edges at 45 degrees; Extrude then bevels the caps. Width and
        // height must exceed twice the bevel for the eight points to stay distinct.
        outline = {{b, 0}, {w - b, 0}, {w, b}, {w, h - b}, {w - b, h}, {b, h}, {0, h - b}, {0, b}};
    } else {
        outline = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    }
    for (Vec2& p : outline) p = p + Vec2(lo.x, lo.y);
    return Extrude(outline, lo.z, hi.z, bevel);
}

Mesh Lathe(const std::vector<Vec2>& profile, int segments) {
    Mesh m;
    auto pos = [&](const Vec2& p, int k) {
        // The modulo makes the last column reuse the first one's exact positions, as the sine of a
        // full turn in floats is not quite 0.
        float a = 2 * kPi * static_cast<float>(k % segments) / static_cast<float>(segments);
        return Vec3(p.x * std::sin(a), p.y, p.x * std::cos(a));
    };
    for (size_t j = 0; j + 1 < profile.size(); ++j) {
        for (int k = 0; k < segments; ++k) {
            // Where the radius is 0, one triangle of the quad collapses and Tri drops it, leaving
            // a clean fan.
            m.Quad(pos(profile[j], k), pos(profile[j + 1], k), pos(profile[j + 1], k + 1), pos(profile[j], k + 1));
        }
    }
    return m;
}

Mesh Ellipsoid(const Vec3& c, const Vec3& r, int slices, int stacks) {
    Mesh m;
    auto unitAt = [&](int i, int k) {
        float phi = kPi * i / stacks;
        float a = 2 * kPi * static_cast<float>(k % slices) / static_cast<float>(slices);
        return Vec3(std::sin(phi) * std::sin(a), std::cos(phi), std::sin(phi) * std::cos(a));
    };
    auto emit = [&](const Vec3& s, float u, float v) {
        Vertex vx;
        vx.p = c + Vec3(s.x * r.x, s.y * r.y, s.z * r.z);
        // Positions scale by the radii, normals by their inverse, so no radius may be 0.
        vx.n = Normalize(Vec3(s.x / r.x, s.y / r.y, s.z / r.z));
        vx.u = u;
        vx.v = v;
        m.v.push_back(vx);
    };
    for (int i = 0; i < stacks; ++i) {
        for (int k = 0; k < slices; ++k) {
            Vec3 a = unitAt(i, k), b = unitAt(i + 1, k), cc = unitAt(i + 1, k + 1), d = unitAt(i, k + 1);
            // u uses k + 1 without wrapping, so the last slice ends at 1 instead of running back
            // to 0.
            float u0 = static_cast<float>(k) / slices, u1 = static_cast<float>(k + 1) / slices;
            float v0 = 1.0f - static_cast<float>(i) / stacks, v1 = 1.0f - static_cast<float>(i + 1) / stacks;
            // At the poles two corners of the quad coincide, and emit has no area check, so the
            // empty triangle is skipped by hand. With 8 slices and 4 stacks that leaves 48
            // triangles.
            if (i != stacks - 1) {
                emit(a, u0, v0);
                emit(b, u0, v1);
                emit(cc, u1, v1);
            }
            if (i != 0) {
                emit(a, u0, v0);
                emit(cc, u1, v1);
                emit(d, u1, v0);
            }
        }
    }
    return m;
}

namespace {

std::vector<Vec3> PathTangents(const std::vector<Vec3>& path) {
    size_t n = path.size();
    std::vector<Vec3> t(n);
    for (size_t i = 0; i < n; ++i) {
        // Inner points use the direction between both neighbours; the ends fall back to their
        // single adjoining segment.
        Vec3 a = path[i > 0 ? i - 1 : 0], b = path[i + 1 < n ? i + 1 : n - 1];
        t[i] = Normalize(b - a);
    }
    return t;
}

}  // namespace

Mesh TaperedTube(const std::vector<Vec3>& path, const std::vector<float>& radii, int sides) {
    Mesh m;
    size_t n = path.size();
    std::vector<Vec3> tan = PathTangents(path);
    std::vector<std::vector<Vec3>> rings(n);
    Vec3 helper = std::fabs(tan[0].y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    // The double cross product is the part of the helper at right angles to the first tangent. The
    // path must not be empty.
    Vec3 nrm = Normalize(Cross(Cross(tan[0], helper), tan[0]));
    for (size_t i = 0; i < n; ++i) {
        // Carries the previous ring's normal along and removes its part along the new tangent.
        // Choosing a fresh helper per ring could make the tube twist suddenly.
        nrm = Normalize(nrm - tan[i] * Dot(nrm, tan[i]));
        Vec3 bin = Cross(tan[i], nrm);
        for (int k = 0; k < sides; ++k) {
            float a = 2 * kPi * k / sides;
            rings[i].push_back(path[i] + (nrm * std::cos(a) + bin * std::sin(a)) * radii[i]);
        }
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        for (int k = 0; k < sides; ++k) {
            int l = (k + 1) % sides;
            m.Quad(rings[i][k], rings[i][l], rings[i + 1][l], rings[i + 1][k]);
        }
    }
    for (int k = 0; k < sides; ++k) {
        int l = (k + 1) % sides;
        // The caps are fans about the path's end points, wound oppositely to face away from the
        // tube. At a radius of 0 they vanish through Tri.
        m.Tri(path[0], rings[0][l], rings[0][k]);
        m.Tri(path[n - 1], rings[n - 1][k], rings[n - 1][l]);
    }
    return m;
}

Mesh Tube(const std::vector<Vec3>& path, float r, int sides) {
    return TaperedTube(path, std::vector<float>(path.size(), r), sides);
}

Mesh Torus(float R, float r, int ringSegments, int tubeSides) {
    Mesh m;
    auto pos = [&](int i, int k) {
        float a = 2 * kPi * static_cast<float>(i % ringSegments) / ringSegments;
        float b = 2 * kPi * static_cast<float>(k % tubeSides) / tubeSides;
        float rr = R + r * std::cos(b);
        return Vec3(rr * std::cos(a), rr * std::sin(a), r * std::sin(b));
    };
    for (int i = 0; i < ringSegments; ++i)
        for (int k = 0; k < tubeSides; ++k) m.Quad(pos(i, k), pos(i + 1, k), pos(i + 1, k + 1), pos(i, k + 1));
    // The modulos in pos close the surface both ways, which the volume test needs.
    m.OrientOutward();
    return m;
}

// ---------------------------------------------------------------- writers

namespace {

void PutVec(ByteWriter& w, const Vec3& v) {
    w.F32(v.x);
    w.F32(v.y);
    w.F32(v.z);
}

Vec3 Tangent(const Vertex& a, const Vertex& b, const Vertex& c) {
    Vec3 e1 = b.p - a.p, e2 = c.p - a.p;
    float du1 = b.u - a.u, dv1 = b.v - a.v, du2 = c.u - a.u, dv2 = c.v - a.v;
    float det = du1 * dv2 - du2 * dv1;
    // Solves the two edges for the direction in which u grows. A triangle without texture area has
    // no such direction and yields zeros.
    if (std::fabs(det) < 1e-12f) return {};
    return (e1 * dv2 - e2 * dv1) * (1.0f / det);
}

}  // namespace

std::vector<uint8_t> EncodeBin(const Model& model) {
    ByteWriter w;
    int32_t n = static_cast<int32_t>(model.objects.size());
    w.I32(0);
    w.I32(n);
    w.I32(0);
    w.I32(0);
    w.I32(0);
    // The same table is written twice, six words per object with the vertex count first. With the
    // five header words, two objects take 29 words before the vertex data.
    for (int table = 0; table < 2; ++table) {
        for (const Mesh& o : model.objects) {
            w.I32(static_cast<int32_t>(o.v.size()));
            for (int k = 0; k < 5; ++k) w.I32(0);
        }
    }
    // Data is grouped by attribute across the objects, so these loops must keep the table's object
    // order.
    for (const Mesh& o : model.objects)
        for (const Vertex& vx : o.v) PutVec(w, vx.p);
    for (const Mesh& o : model.objects)
        for (const Vertex& vx : o.v) PutVec(w, Normalize(vx.n));
    for (const Mesh& o : model.objects)
        for (const Vertex& vx : o.v) {
            w.F32(vx.u);
            w.F32(vx.v);
        }
    for (const Mesh& o : model.objects) {
        for (size_t f = 0; f < o.Triangles(); ++f) {
            Vec3 t = Tangent(o.v[3 * f], o.v[3 * f + 1], o.v[3 * f + 2]);
            for (int k = 0; k < 3; ++k) {
                const Vec3& nn = o.v[3 * f + k].n;
                Vec3 tk = t - nn * Dot(t, nn);
                // The part along the normal is removed first. Without the length test, Normalize
                // would turn a zero tangent into +y.
                PutVec(w, Length(tk) > 1e-9f ? Normalize(tk) : Vec3());
            }
        }
    }
    return w.bytes;
}

std::vector<uint8_t> EncodeAbin(const std::vector<AnimFrame>& frames) {
    ByteWriter w;
    w.I32(static_cast<int32_t>(frames.size()));
    w.I32(0);
    for (const AnimFrame& f : frames) {
        w.I32(static_cast<int32_t>(f.size()));
        w.I32(0);
    }
    // Object entries follow the whole frame table. Two frames of one triangle each take 12 words
    // of tables, then 18 floats of positions and 18 of normals.
    for (const AnimFrame& f : frames)
        for (const Mesh& o : f) {
            w.I32(static_cast<int32_t>(o.v.size()));
            w.I32(0);
            w.I32(0);
        }
    for (const AnimFrame& f : frames)
        for (const Mesh& o : f)
            for (const Vertex& vx : o.v) PutVec(w, vx.p);
    for (const AnimFrame& f : frames)
        for (const Mesh& o : f)
            for (const Vertex& vx : o.v) PutVec(w, Normalize(vx.n));
    return w.bytes;
}

}  // namespace models
}  // namespace bake
