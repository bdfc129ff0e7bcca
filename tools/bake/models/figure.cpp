/*
 * Turns a set of joint angles into one posed mesh whose normals carry the look. The constructor
 * makes the body parts once, each in the frame of its bone. For each pose, Build has Solve chain
 * the bone frames outwards from the pelvis, places a copy of every part, bends its normals to its
 * material, appends any extra mesh and finally shifts the whole to the floor. Pose2Joints runs the
 * same Solve, so joints and mesh agree before that shift.
 */
#include "models/figure.h"

#include <algorithm>
#include <cstring>

namespace bake {
namespace models {

namespace {

// Limb bones take two consecutive values, left then right, so kUpperArm covers 3 and 4 and
// kForearm must start at 5. A new bone has to keep these gaps and raise kBoneCount, which sizes
// the frame arrays.
enum Bone {
    kPelvis,
    kSpine,
    kHead,
    kUpperArm,      // + side (0 left, 1 right)
    kForearm = 5,   // + side
    kHand = 7,      // + side
    kThigh = 9,     // + side
    kShin = 11,     // + side
    kFoot = 13,     // + side
    kBoneCount = 15
};

constexpr float kHipHeight = 47.5f;  // pelvis centre of the standing figure
constexpr float kUpperArmLen = 16.25f, kForearmLen = 15, kThighLen = 21.25f, kShinLen = 20;

// A capsule hanging from the bone's origin down to (0, -len, 0).
Mesh Capsule(float len, float r0, float r1, int slices) {
    // The outline runs from the top pole to the bottom one: a quarter circle of r0, then one of
    // r1. Both loops include 90 degrees, and the step between those two points forms the tapering
    // side. The caps reach past both ends and so fill the joints.
    std::vector<Vec2> profile;
    for (int i = 0; i <= 3; ++i) {
        float a = Radians(30.0f * i);
        profile.push_back({r0 * std::sin(a), r0 * std::cos(a)});
    }
    for (int i = 3; i <= 6; ++i) {
        float a = Radians(30.0f * i);
        profile.push_back({r1 * std::sin(a), -len + r1 * std::cos(a)});
    }
    Mesh m = Lathe(profile, slices);
    SmoothNormals(m, 80);
    return m;
}

const Vec3 kUp(0, 1, 0);

}  // namespace

// Blends linearly, from a at t = 0 to b at t = 1. Angles don't take the short way round: yaw 350
// to 10 passes through 180.
Pose Mix(const Pose& a, const Pose& b, float t) {
    // This tests the size alone; a four-byte int member would pass and blend as nonsense, so new
    // members must be floats.
    static_assert(sizeof(Pose) % sizeof(float) == 0, "poses are made of floats");
    constexpr size_t n = sizeof(Pose) / sizeof(float);
    float fa[n], fb[n];
    std::memcpy(fa, &a, sizeof(Pose));
    std::memcpy(fb, &b, sizeof(Pose));
    for (size_t i = 0; i < n; ++i) fa[i] += (fb[i] - fa[i]) * t;
    Pose r;
    std::memcpy(&r, fa, sizeof(Pose));
    return r;
}

Vec3 MaterialNormal(Material material, const Vec3& n, const Vec3& face) {
    // Seen from the front, a normal (x, y, z) picks the sphere map's texel at
    // (x, y) / 2 + 1/2: the part's normals are squeezed (spread) and pushed
    // up or down (lean) so that they land in the band of their colour.
    float spread = 1, lean = 0;
    switch (material) {
        case Material::Armour: spread = 0.4f, lean = 0.75f; break;  // gold, y about 0.85
        case Material::Suit: spread = 0.4f, lean = -0.7f; break;    // teal, y about -0.85
        case Material::Light: spread = 0.25f, lean = 0.24f; break;  // white, y about 0.7
    }
    Vec3 b = Normalize(n * spread + kUp * lean);
    // Never past the face's edge: a surface must still face where it faces.
    const float least = 0.2f;
    float d = Dot(b, face);
    // Example: armour on a face pointing straight down first gives b = (0, 1, 0), so d = -1. The
    // push is 1.2 / 0.96 + 0.05 = 1.3, which leaves y at -0.3, and normalizing turns b back to (0,
    // -1, 0).
    if (d < least) b = Normalize(b + face * ((least - d) / std::max(1.0f - least * least, 0.5f) + 0.05f));
    for (int guard = 0; guard < 8 && Dot(b, face) < least; ++guard) b = Normalize(b + face * 0.5f);
    return b;
}

// Needs the part already posed, since the bands depend on the final up direction. The winding of
// each triangle gives its face normal, and every triangle owns its three vertices, so a corner is
// held to its own face only.
void ApplyMaterial(Mesh& m, Material material) {
    for (size_t f = 0; f < m.Triangles(); ++f) {
        Vec3 face = Normalize(Cross(m.v[3 * f + 1].p - m.v[3 * f].p, m.v[3 * f + 2].p - m.v[3 * f].p));
        for (int k = 0; k < 3; ++k) {
            Vertex& vx = m.v[3 * f + k];
            vx.n = MaterialNormal(material, Normalize(vx.n), face);
        }
    }
}

// The constructor picks these by index, so their order matters.
const std::vector<TrunkSolid>& TrunkSolids() {
    static const std::vector<TrunkSolid> solids = {
        {0, {0, 0, 0}, {9.6f, 7.6f, 6.4f}},          // hips
        {1, {0, 7.8f, 0.2f}, {7.8f, 8.4f, 5.6f}},     // belly
        {1, {0, 18.4f, 0.7f}, {11.2f, 8.6f, 6.6f}},   // chest plate
        {2, {0, 8.5f, 0.25f}, {6.0f, 7.4f, 6.6f}},    // helmet
    };
    return solids;
}

FigureBuilder::FigureBuilder() {
    const std::vector<TrunkSolid>& trunk = TrunkSolids();
    auto solid = [&](int i, int slices, int stacks) { return Ellipsoid(trunk[i].centre, trunk[i].radii, slices, stacks); };
    parts_.push_back({kPelvis, Material::Suit, solid(0, 12, 8)});
    parts_.push_back({kPelvis, Material::Armour, Ellipsoid({0, 4.6f, 0.2f}, {9.9f, 2.6f, 6.8f}, 12, 4)});  // belt
    parts_.push_back({kSpine, Material::Suit, solid(1, 12, 7)});
    parts_.push_back({kSpine, Material::Armour, solid(2, 12, 8)});
    parts_.push_back({kHead, Material::Suit, Ellipsoid({0, 1.25f, 0}, {3.5f, 5.6f, 3.5f}, 8, 5)});  // neck
    parts_.push_back({kHead, Material::Armour, solid(3, 12, 9)});
    parts_.push_back({kHead, Material::Light, Ellipsoid({0, 8.6f, 4.1f}, {5.4f, 2.6f, 3.4f}, 12, 5)});  // visor
    parts_.push_back({kHead, Material::Armour, Ellipsoid({0, 15.2f, -0.6f}, {1.3f, 2.8f, 6.4f}, 8, 4)});  // crest
    // Both sides share the same shapes: every centre has x = 0, so nothing needs mirroring.
    for (int s = 0; s < 2; ++s) {
        parts_.push_back({kUpperArm + s, Material::Armour, Ellipsoid({0, 0.6f, 0}, {5.4f, 4.4f, 5.2f}, 10, 6)});
        parts_.push_back({kUpperArm + s, Material::Suit, Capsule(kUpperArmLen, 3.7f, 3.1f, 8)});
        parts_.push_back({kForearm + s, Material::Armour, Capsule(kForearmLen, 3.2f, 2.5f, 8)});
        parts_.push_back({kHand + s, Material::Light, Ellipsoid({0, -3.9f, 0.5f}, {1.8f, 4.5f, kHandRadius}, 8, 5)});
        parts_.push_back({kThigh + s, Material::Suit, Capsule(kThighLen, kThighRadius, 4.3f, 10)});
        parts_.push_back({kShin + s, Material::Armour, Ellipsoid({0, -0.4f, 2.6f}, {3.9f, 4.3f, 2.8f}, 8, 4)});  // knee pad
        parts_.push_back({kShin + s, Material::Armour, Capsule(kShinLen, 4.3f, 3.6f, 8)});
        parts_.push_back({kFoot + s, Material::Armour, Ellipsoid({0, -2.0f, 3.8f}, {3.4f, 2.4f, 7.0f}, 8, 6)});
    }
}

// Fills kBoneCount frames, each parent before its children. The rightmost factor acts first, so a
// bone bends about its own joint before its parent carries it along. Lift is left to Build.
void FigureBuilder::Solve(const Pose& p, Xform* w) const {
    using X = Xform;
    w[kPelvis] = X::Translate({p.x, kHipHeight, p.z}) * X::RotY(p.yaw) * X::RotZ(p.tilt) * X::RotX(p.pitch);
    w[kSpine] = w[kPelvis] * X::Translate({0, 5, 0}) * X::RotZ(p.side) * X::RotX(p.bend) * X::RotY(p.twist);
    w[kHead] = w[kSpine] * X::Translate({0, 26.25f, 0}) * X::RotZ(p.headTilt) * X::RotX(p.nod) * X::RotY(p.turn);
    for (int i = 0; i < 2; ++i) {
        // Mirrors sideways angles and offsets: raise = 90 points the left arm to +x and the right
        // to -x. Bends about x are the same on both sides and take no sign.
        float s = i == 0 ? 1.0f : -1.0f;
        const ArmPose& a = p.arm[i];
        w[kUpperArm + i] = w[kSpine] * X::Translate({s * 14.4f, 23.1f, 0}) * X::RotZ(s * a.raise) *
                           X::RotX(-a.fwd) * X::RotY(s * a.twist);
        w[kForearm + i] = w[kUpperArm + i] * X::Translate({0, -kUpperArmLen, 0}) * X::RotX(-a.elbow);
        w[kHand + i] = w[kForearm + i] * X::Translate({0, -kForearmLen, 0}) * X::RotX(-a.wrist);
        const LegPose& l = p.leg[i];
        w[kThigh + i] = w[kPelvis] * X::Translate({s * 6.25f, -2.5f, 0}) * X::RotZ(s * l.out) * X::RotX(-l.fwd) *
                        X::RotY(s * l.twist);
        w[kShin + i] = w[kThigh + i] * X::Translate({0, -kThighLen, 0}) * X::RotX(l.knee);
        w[kFoot + i] = w[kShin + i] * X::Translate({0, -kShinLen, 0}) * X::RotX(l.ankle);
    }
}

Joints FigureBuilder::Pose2Joints(const Pose& pose) const {
    Xform w[kBoneCount];
    Solve(pose, w);
    Joints j;
    j.pelvisFrame = w[kPelvis];
    j.spineFrame = w[kSpine];
    j.headFrame = w[kHead];
    j.pelvis = w[kPelvis].t;
    // The same centre as the chest plate in TrunkSolids; the head and hand points below likewise
    // repeat the centres of the helmet and hand parts, so change them together.
    j.chest = w[kSpine].Point({0, 18.4f, 0.7f});
    j.head = w[kHead].Point({0, 8.5f, 0.25f});
    for (int i = 0; i < 2; ++i) {
        j.shoulder[i] = w[kUpperArm + i].t;
        j.elbow[i] = w[kForearm + i].t;
        j.hand[i] = w[kHand + i].Point({0, -3.9f, 0.5f});
        j.hip[i] = w[kThigh + i].t;
        j.knee[i] = w[kShin + i].t;
        j.ankle[i] = w[kFoot + i].t;
    }
    return j;
}

Mesh FigureBuilder::Build(const Pose& pose, const Extra& extra) const {
    Xform w[kBoneCount];
    Solve(pose, w);
    Mesh m;
    for (const Part& part : parts_) {
        // A copy, so that parts_ stays in bone frames for the next pose.
        Mesh placed = part.mesh;
        placed.Transform(w[part.bone]);
        ApplyMaterial(placed, part.material);
        m.Append(placed);
    }
    // Appended after the material step, so extra parts keep the normals they come with.
    if (extra) m.Append(extra(Pose2Joints(pose)));
    float lowest = m.Min().y;
    // Example: lift = 2 and lowest = -0.65 shift by 2.65 when ground is 1, by 2 when it is 0, and
    // by 2.325 at 0.5.
    float shift = pose.ground * (pose.lift - lowest) + (1 - pose.ground) * pose.lift;
    m.Transform(Xform::Translate({0, shift, 0}));
    return m;
}

}  // namespace models
}  // namespace bake
