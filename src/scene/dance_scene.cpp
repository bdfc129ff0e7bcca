// (stub until the scene lands)
#include "scene/dance_scene.h"

bool DanceScene::Load(GlWindow&) { return true; }
void DanceScene::Render(GlWindow&, float, const MeshModel&, GLuint, GLuint) {}
