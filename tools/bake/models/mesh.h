// A small mesh toolkit for the show's models: vectors and rigid transforms,
// triangle soups with normals and texture coordinates, primitives (bevelled
// extrusions, lathes, tubes, spheres, grids), normal smoothing by crease angle,
// texture projections, and the writers of the .bin and .abin files.
//
// Conventions: y up, +z towards the viewer. Closed parts are wound counter-
// clockwise seen from outside (cross(b - a, c - a) points outwards), and their
// normals point outwards.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bake {
namespace models {

constexpr float kPi = 3.14159265358979f;

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
};
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(const Vec3& a) {
    float l = Length(a);
    return l > 1e-12f ? a * (1.0f / l) : Vec3(0, 1, 0);
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline float Radians(float deg) { return deg * (kPi / 180.0f); }

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
};

// A rigid (or scaled) transform: p' = m * p + t, normals by the inverse transpose.
struct Xform {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 t;

    static Xform Translate(const Vec3& v);
    static Xform Scale(float sx, float sy, float sz);
    static Xform RotX(float deg);
    static Xform RotY(float deg);
    static Xform RotZ(float deg);
    // Rotation taking +y onto dir (any roll).
    static Xform AlignY(const Vec3& dir);

    Xform operator*(const Xform& o) const;  // apply o first, then this
    Vec3 Point(const Vec3& p) const;
    Vec3 Vector(const Vec3& v) const;
    Vec3 Normal(const Vec3& n) const;  // inverse transpose, normalised
};

struct Vertex {
    Vec3 p;
    Vec3 n;
    float u = 0, v = 0;
};

// A triangle soup: every three vertices make one triangle.
struct Mesh {
    std::vector<Vertex> v;

    size_t Triangles() const { return v.size() / 3; }
    // Adds a triangle unless it has no area.
    void Tri(const Vec3& a, const Vec3& b, const Vec3& c);
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {  // a b c d counter-clockwise
        Tri(a, b, c);
        Tri(a, c, d);
    }
    void Append(const Mesh& o);
    void Transform(const Xform& x);
    void Flip();  // reverses winding and normals
    float SignedVolume() const;
    // Flips the part when its volume is negative (closed parts only).
    void OrientOutward();
    Vec3 Min() const;
    Vec3 Max() const;
};

// Normals: each vertex takes the area-weighted mean of the face normals of the
// triangles around its position whose normal lies within creaseDeg of its own
// face; 0 gives flat facets, 180 smooths everything.
void SmoothNormals(Mesh& m, float creaseDeg);

// Texture projections.
// Planar: u = dot(p - origin, uAxis) / size + 0.5 and likewise v.
void ProjectPlanar(Mesh& m, const Vec3& origin, const Vec3& uAxis, const Vec3& vAxis, float size);
// Box projection: each triangle is projected on the plane its face normal
// points most along, upright on the side faces, size units per texture.
void ProjectBox(Mesh& m, const Vec3& origin, float size);

// Primitives. Closed ones come out oriented outwards, normals not yet set
// unless stated.

// Box from lo to hi, edges bevelled by bevel (0 for sharp).
Mesh Box(const Vec3& lo, const Vec3& hi, float bevel = 0);

// Extrudes a counter-clockwise outline (in x, y) from z0 to z1 (z1 > z0),
// with bevels of the given width on both caps.
Mesh Extrude(const std::vector<Vec2>& outline, float z0, float z1, float bevel);
// Extrudes the band between an outer counter-clockwise outline and an inner
// one with the same number of points, point i of each facing the other.
Mesh ExtrudeRing(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, float z0, float z1,
                 float bevel);

// Revolves a profile of (radius, y) points about the y axis in `segments`
// steps. The profile runs from the top to the bottom (radius 0 at an end
// closes that end).
Mesh Lathe(const std::vector<Vec2>& profile, int segments);

// Sphere (or ellipsoid) with smooth normals set.
Mesh Ellipsoid(const Vec3& centre, const Vec3& radii, int slices, int stacks);

// Tube of radius r along a path, with flat end caps; closed.
Mesh Tube(const std::vector<Vec3>& path, float r, int sides);
// Tube with a radius per path point.
Mesh TaperedTube(const std::vector<Vec3>& path, const std::vector<float>& radii, int sides);

// Torus in the xy plane about the origin (ring radius R, tube radius r).
Mesh Torus(float R, float r, int ringSegments, int tubeSides);

// An open sheet of nx x ny quads over texture coordinates 0..1, u across and
// v up: vertexAt(u, v) gives each vertex's position and normal.
template <typename VertexAt>
Mesh Grid(int nx, int ny, VertexAt vertexAt) {
    auto at = [&](int i, int j) {
        float u = static_cast<float>(i) / nx, v = static_cast<float>(j) / ny;
        Vertex vx = vertexAt(u, v);
        vx.u = u;
        vx.v = v;
        return vx;
    };
    Mesh m;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            Vertex a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            for (const Vertex& vx : {a, b, c, a, c, d}) m.v.push_back(vx);
        }
    return m;
}

// Outlines.
std::vector<Vec2> RoundedRect(float w, float h, float radius, int cornerSteps);
std::vector<Vec2> Superellipse(float w, float h, float power, int points);

// A model: one or more objects, written as one .bin file.
struct Model {
    std::string name;  // file name under model/, e.g. "logo.bin"
    std::vector<Mesh> objects;
    size_t Triangles() const {
        size_t n = 0;
        for (const Mesh& o : objects) n += o.Triangles();
        return n;
    }
};

// Serialises a model in the .bin layout: header and object words 0, extra
// vectors the tangents along u (zeros where u does not change).
std::vector<uint8_t> EncodeBin(const Model& model);

// One frame of a figure: its objects (positions and normals only are written).
using AnimFrame = std::vector<Mesh>;
std::vector<uint8_t> EncodeAbin(const std::vector<AnimFrame>& frames);

}  // namespace models
}  // namespace bake
