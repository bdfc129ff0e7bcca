// (stub until the scene lands)
#include "scene/intro_scene.h"

bool IntroScene::Load(GlWindow&) { return true; }
void IntroScene::Render(GlWindow&, float, GLuint) {}
