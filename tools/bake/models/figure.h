// The dancing figure: a skeleton of 15 bones carrying smooth body parts, posed
// by a handful of joint angles and baked into complete meshes, one per frame.
// The figure is about 95 units tall, feet at y = 0, facing +z; its left side
// is +x.
//
// The show draws the figures with nothing but positions and normals: lit, and
// with a sphere-mapped picture whose bands are lit by colour (see DarkSpace in
// the pictures). A part's look is therefore chosen by its normals. Each part
// has a material that bends its normals towards one band of that picture:
// gold armour looks up into the warm lights, the suit down into the teal
// floor light, the visor and gloves into the white light between them.
#pragma once

#include <functional>
#include <vector>

#include "models/mesh.h"

namespace bake {
namespace models {

struct ArmPose {
    float raise = 10;  // sideways away from the body, degrees (90 = horizontal)
    float fwd = 0;     // forwards (negative swings back)
    float twist = 0;   // about the upper arm; +90 turns the elbow's bend upwards when the arm is raised
    float elbow = 12;  // bend, 0 straight
    float wrist = 0;
};

struct LegPose {
    float out = 3;    // sideways
    float fwd = 0;    // forwards (hip flexion)
    float twist = 0;  // toes outwards
    float knee = 4;   // bend, 0 straight
    float ankle = 0;  // toes down (positive) or up
};

// Every member is a float so that poses blend member by member.
struct Pose {
    float x = 0, z = 0;  // pelvis offset on the floor
    float lift = 0;      // height of the lowest point of the body above the floor
    float ground = 1;    // 1: the lowest point rests at `lift`; 0: the pelvis is `lift` above its standing height
    float yaw = 0, tilt = 0, pitch = 0;  // the whole body: turn, side tilt, forward tilt
    float bend = 0, side = 0, twist = 0; // the spine: forward bend, lean to the figure's right, turn
    float nod = 0, turn = 0, headTilt = 0;
    ArmPose arm[2];  // 0 left (+x), 1 right
    LegPose leg[2];
};

Pose Mix(const Pose& a, const Pose& b, float t);

// How a part's normals are bent (see the top of this file).
enum class Material { Suit, Armour, Light };

// Bends an outward unit normal n of a face with unit normal face towards the
// material's band, keeping it on the outer side of the face.
Vec3 MaterialNormal(Material material, const Vec3& n, const Vec3& face);
// Bends every normal of a posed part (positions in figure space, y up).
void ApplyMaterial(Mesh& m, Material material);

// Joint positions of a posed figure (before the floor correction), for checks.
struct Joints {
    Vec3 pelvis, chest, head, shoulder[2], elbow[2], hand[2], hip[2], knee[2], ankle[2];
    Xform pelvisFrame, spineFrame, headFrame;  // bone frames: body parts sit in these
};

// The solid body parts that limbs must stay out of, in their bone frames
// (0 pelvis, 1 spine, 2 head).
struct TrunkSolid {
    int frame;
    Vec3 centre, radii;
};
const std::vector<TrunkSolid>& TrunkSolids();
// Limb thickness, for checks: forearm and hand radius, thigh radius.
constexpr float kForearmRadius = 3.2f, kHandRadius = 2.9f, kThighRadius = 5.9f;

class FigureBuilder {
public:
    FigureBuilder();
    // The whole figure in one pose, as one object. `extra` may add parts placed
    // from the joints (in figure space); they take part in the floor correction.
    using Extra = std::function<Mesh(const Joints&)>;
    Mesh Build(const Pose& pose, const Extra& extra = nullptr) const;
    Joints Pose2Joints(const Pose& pose) const;

private:
    struct Part {
        int bone;
        Material material;
        Mesh mesh;  // in the bone's frame
    };
    void Solve(const Pose& pose, Xform* world) const;
    std::vector<Part> parts_;
};

}  // namespace models
}  // namespace bake
