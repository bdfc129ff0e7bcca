// (stub until the loaders land)
#include "assets/vertex_animation.h"

VertexAnimation::VertexAnimation() = default;
VertexAnimation::~VertexAnimation() = default;
bool VertexAnimation::Load(const char*) { return false; }
void VertexAnimation::DrawFrame(int, float, float, float, float, float, float, float, float, float, float) const {}
void VertexAnimation::Play(int, float, float, float, float, float, float, float, float, float, float) {}
