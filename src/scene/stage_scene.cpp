// (stub until the scene lands)
#include "scene/stage_scene.h"

bool StageScene::Load(GlWindow&) { return true; }
void StageScene::Render(GlWindow&, float, const MeshModel&, GLuint, GLuint) {}
