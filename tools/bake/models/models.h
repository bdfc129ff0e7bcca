// The show's models and figures, built in memory (BakeModels writes them).
#pragma once

#include <string>
#include <vector>

#include "models/figure.h"
#include "models/mesh.h"

namespace bake {
namespace models {

// Intro and stage: logo, nota, platform, hoparlor, monitor, cam, yer, salla, sor.
std::vector<Model> BuildStageModels();
// The hall: mekan, dansalan, boru, danscam, ekran.
std::vector<Model> BuildHallModels();

struct Figure {
    std::string name;  // file name under model/anim/, e.g. "sallan.abin"
    float floor = 0;   // height of the floor the figure stands on
    std::vector<Pose> poses;  // one per frame
    std::vector<AnimFrame> frames;
};
// The seven dancing figures.
std::vector<Figure> BuildFigures();

// Where the figures stand, in figure units: the show draws every figure at
// (0, -150, -900) in the hall's frame at twice its size, so the origin is the
// centre of the dance floor and a point (x, y, z) of a figure lies at
// (2x, 2y, 100 + 2z) in the hall's own units.
struct FigurePlaces {
    Vec3 greeter, rocket;  // the pair that comes down from the roof
    Vec3 stack;            // sway and hip hop, on the left speaker stack
    Vec3 rig;              // air guitar, up on the rig
    Vec3 floorMiddle;      // disco and the baffled end
};
const FigurePlaces& Places();
// Top of the small platform on the back truss beam, in figure units.
constexpr float kRigTop = 224;
// The speaker stacks beside the screen, in hall units: centred at x = -+kStackX
// and z = kStackZ, kStackTop tall.
constexpr float kStackX = 170, kStackZ = -100, kStackWidth = 110, kStackDepth = 80, kStackTop = 140;

// Parts a test wants to check for closure: every object of these models is a
// union of closed parts.
bool ModelIsClosed(const std::string& name);

}  // namespace models
}  // namespace bake
