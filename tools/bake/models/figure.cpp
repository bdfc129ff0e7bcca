#include "models/figure.h"

#include <algorithm>
#include <cstring>

namespace bake {
namespace models {

namespace {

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

constexpr float kHipHeight = 38;  // pelvis centre of the standing figure
constexpr float kUpperArmLen = 13, kForearmLen = 12, kThighLen = 17, kShinLen = 16;

// A capsule hanging from the bone's origin down to (0, -len, 0).
Mesh Capsule(float len, float r0, float r1, int slices) {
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

}  // namespace

Pose Mix(const Pose& a, const Pose& b, float t) {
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

FigureBuilder::FigureBuilder() {
    parts_.push_back({kPelvis, Ellipsoid({0, 0, 0}, {8.5f, 6.5f, 5.5f}, 12, 8)});
    parts_.push_back({kSpine, Ellipsoid({0, 6, 0.2f}, {7.2f, 7, 5}, 12, 8)});
    parts_.push_back({kSpine, Ellipsoid({0, 14.5f, 0.5f}, {9.8f, 8.6f, 6}, 12, 8)});
    parts_.push_back({kHead, Ellipsoid({0, 1, 0}, {2.8f, 4.5f, 2.8f}, 8, 5)});
    parts_.push_back({kHead, Ellipsoid({0, 6.8f, 0.6f}, {5, 6.2f, 5.6f}, 14, 10)});
    for (int s = 0; s < 2; ++s) {
        parts_.push_back({kUpperArm + s, Ellipsoid({0, 0, 0}, {3.6f, 3.6f, 3.6f}, 8, 6)});
        parts_.push_back({kUpperArm + s, Capsule(kUpperArmLen, 3.1f, 2.6f, 10)});
        parts_.push_back({kForearm + s, Capsule(kForearmLen, 2.5f, 1.9f, 10)});
        parts_.push_back({kHand + s, Ellipsoid({0, -3.2f, 0.4f}, {1.3f, 3.6f, 2.3f}, 8, 6)});
        parts_.push_back({kThigh + s, Capsule(kThighLen, 4.7f, 3.4f, 10)});
        parts_.push_back({kShin + s, Capsule(kShinLen, 3.4f, 2.3f, 10)});
        parts_.push_back({kFoot + s, Ellipsoid({0, -1.6f, 3}, {2.7f, 1.9f, 5.6f}, 10, 7)});
    }
}

void FigureBuilder::Solve(const Pose& p, Xform* w) const {
    using X = Xform;
    w[kPelvis] = X::Translate({p.x, kHipHeight, p.z}) * X::RotY(p.yaw) * X::RotZ(p.tilt) * X::RotX(p.pitch);
    w[kSpine] = w[kPelvis] * X::Translate({0, 4, 0}) * X::RotZ(p.side) * X::RotX(p.bend) * X::RotY(p.twist);
    w[kHead] = w[kSpine] * X::Translate({0, 21, 0}) * X::RotZ(p.headTilt) * X::RotX(p.nod) * X::RotY(p.turn);
    for (int i = 0; i < 2; ++i) {
        float s = i == 0 ? 1.0f : -1.0f;
        const ArmPose& a = p.arm[i];
        w[kUpperArm + i] = w[kSpine] * X::Translate({s * 11.5f, 18.5f, 0}) * X::RotZ(s * a.raise) *
                           X::RotX(-a.fwd) * X::RotY(s * a.twist);
        w[kForearm + i] = w[kUpperArm + i] * X::Translate({0, -kUpperArmLen, 0}) * X::RotX(-a.elbow);
        w[kHand + i] = w[kForearm + i] * X::Translate({0, -kForearmLen, 0}) * X::RotX(-a.wrist);
        const LegPose& l = p.leg[i];
        w[kThigh + i] = w[kPelvis] * X::Translate({s * 5, -2, 0}) * X::RotZ(s * l.out) * X::RotX(-l.fwd) *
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
    j.chest = w[kSpine].Point({0, 14.5f, 0.5f});
    j.head = w[kHead].Point({0, 6.8f, 0.6f});
    for (int i = 0; i < 2; ++i) {
        j.shoulder[i] = w[kUpperArm + i].t;
        j.elbow[i] = w[kForearm + i].t;
        j.hand[i] = w[kHand + i].Point({0, -3.2f, 0.4f});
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
        Mesh placed = part.mesh;
        placed.Transform(w[part.bone]);
        m.Append(placed);
    }
    if (extra) m.Append(extra(Pose2Joints(pose)));
    float lowest = m.Min().y;
    float shift = pose.ground * (pose.lift - lowest) + (1 - pose.ground) * pose.lift;
    m.Transform(Xform::Translate({0, shift, 0}));
    return m;
}

}  // namespace models
}  // namespace bake
