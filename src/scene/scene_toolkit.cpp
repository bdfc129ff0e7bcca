// (stub until the toolkit lands)
#include "scene/scene_toolkit.h"

bool TimeWindow::Set(float s, float l) { start = s; length = l; return true; }
bool TimeWindow::Contains(float t) const { return start <= t && t <= start + length; }
int TimeWindow::StepIndex(float t, int step) const { return static_cast<int>((t - start) / step); }
FreeCamera::FreeCamera() { Reset(); }
bool FreeCamera::Reset() {
    position[0] = position[1] = position[2] = 0.0f;
    up[0] = 0.0f; up[1] = 1.0f; up[2] = 0.0f;
    target[0] = target[1] = target[2] = 0.0f;
    yaw = 270.0f;
    pitch = 270.0f;
    return true;
}
void FreeCamera::UpdateTarget() {}
void FreeCamera::Apply() const {}
void DrawSquare(float, float, float, float, float, float, float, float) {}
void DrawRect(float, float, float, float, float, float, float, float, float) {}
