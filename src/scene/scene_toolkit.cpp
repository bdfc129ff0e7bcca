// Scene toolkit: time windows, the free camera and the textured quads.
#include "scene/scene_toolkit.h"
#include "window/canvas.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

bool TimeWindow::Set(float startMs, float lengthMs) {
    start = startMs;
    length = lengthMs;
    return true;
}

// Both ends belong to the window.
bool TimeWindow::Contains(float t) const { return start <= t && t <= start + length; }

// Whole steps since the window opened; the int conversion truncates toward
// zero, so a time just before the start counts as step 0, not -1.
int TimeWindow::StepIndex(float t, int step) const {
    return static_cast<int>((t - start) / static_cast<float>(step));
}

FreeCamera::FreeCamera() { Reset(); }

bool FreeCamera::Reset() {
    position[0] = 0.0f;
    position[1] = 0.0f;
    position[2] = 0.0f;
    up[0] = 0.0f;
    up[1] = 1.0f;
    up[2] = 0.0f;
    target[0] = 0.0f;
    target[1] = 0.0f;
    target[2] = 0.0f;
    yaw = 270.0f;
    pitch = 270.0f;
    return true;
}

namespace {

// One pass toward 0 .. 360: 725 becomes 365, -10 becomes 350, 360 and 0 stay.
float WrapOnce(float angle) {
    if (angle > 360.0f) angle -= 360.0f;
    if (angle < 0.0f) angle += 360.0f;
    return angle;
}

}  // namespace

void FreeCamera::UpdateTarget() {
    yaw = WrapOnce(yaw);
    pitch = WrapOnce(pitch);
    float r = yaw * 0.017453292f;
    float q = pitch * 0.017453292f;
    // Yaw swings the target round the eye in the x-z plane; pitch sets its
    // height on its own, so the offset is not a unit vector.
    target[0] = position[0] + std::cos(r);
    target[1] = position[1] + std::cos(q);
    target[2] = position[2] + std::sin(r);
}

void FreeCamera::Apply() const {
    gluLookAt(static_cast<double>(position[0]), static_cast<double>(position[1]), static_cast<double>(position[2]),
              static_cast<double>(target[0]), static_cast<double>(target[1]), static_cast<double>(target[2]), 0.0,
              1.0, 0.0);
}

void DrawRect(float halfWidth, float halfHeight, float x, float y, float z, float angle, float ax, float ay,
              float az) {
    const float w = halfWidth;
    const float h = halfHeight;
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(angle, ax, ay, az);
    // Clockwise seen from +z, which is the front face in the show's GL_CW rule;
    // the picture's top (v = 1) is at +y.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(-w, h, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(w, h, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(w, -h, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(-w, -h, 0.0f);
    glEnd();
    glPopMatrix();
}

void DrawSquare(float halfSize, float x, float y, float z, float angle, float ax, float ay, float az) {
    DrawRect(halfSize, halfSize, x, y, z, angle, ax, ay, az);
}

void FreshLayer(const Viewport& v) {
    canvas::Viewport(v.x, v.y, v.w, v.h);
    glClear(GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}
