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
    std::vector<Pose> poses;  // one per frame
    std::vector<AnimFrame> frames;
};
// The seven dancing figures.
std::vector<Figure> BuildFigures();

// Parts a test wants to check for closure: every object of these models is a
// union of closed parts.
bool ModelIsClosed(const std::string& name);

}  // namespace models
}  // namespace bake
