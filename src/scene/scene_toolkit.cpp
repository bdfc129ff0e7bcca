// Scene toolkit: time windows, the free camera, the textured quads and the
// shared GL state.
#include "scene/scene_toolkit.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

// The second value is a length, not an end time: Set(1000, 500) describes 500 ms that begin at
// 1000.
bool TimeWindow::Set(float startMs, float lengthMs) {
    start = startMs;
    length = lengthMs;
    return true;
}

// Whole steps since the window opened; the int conversion truncates toward
// zero, so a time just before the start counts as step 0, not -1.
int TimeWindow::StepIndex(float t, int step) const {
    // With a start of 1000 and a step of 5, t = 1012 gives 2.4 and so step 2, while t = 990 gives
    // -2. The step must not be 0.
    return static_cast<int>((t - start) / static_cast<float>(step));
}

FreeCamera::FreeCamera() { Reset(); }

// Yaw 270 faces -z and pitch 270 is level, but the target still coincides with the eye here. Call
// UpdateTarget before Apply, or gluLookAt has no direction to look in.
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
    // The wrapped angles are stored back, so they stay within one turn as long as they change by
    // no more than 360 degrees between calls.
    yaw = WrapOnce(yaw);
    pitch = WrapOnce(pitch);
    float r = yaw * 0.017453292f;
    float q = pitch * 0.017453292f;
    // Yaw swings the target round the eye in the x-z plane; pitch sets its
    // height on its own, so the offset is not a unit vector.
    target[0] = position[0] + std::cos(r);
    // Pitch 270 adds 0 and looks level, 360 adds 1 and 180 takes 1 away. As the x-z offset has
    // length 1, the view tilts at most 45 degrees up or down.
    target[1] = position[1] + std::cos(q);
    target[2] = position[2] + std::sin(r);
}

// Multiplies the view onto the current matrix, so it belongs before the transforms of whatever is
// drawn. After UpdateTarget the view always has a sideways part and can't line up with the fixed
// +y up direction.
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
    // Moving before rotating makes the rectangle turn about its own centre; the other way round it
    // would swing about the origin.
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

// The colour buffer is kept, so the new layer goes over the picture so far, and with the depth
// cleared nothing drawn earlier can hide it. The camera is dropped too, which needs the modelview
// matrix to be the current one.
void FreshLayer(const Viewport& v) {
    canvas::Viewport(v.x, v.y, v.w, v.h);
    glClear(GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

namespace {

// Both orders give the same sum on paper (i = 10, flown = 100 gives -350) but can round
// differently in float, so folding them into one could shift a square slightly or change whether
// it passes the z test.
float StreamDepth(int i, float flown, FlownAdded sum) {
    const float back = 5.0f * static_cast<float>(i);
    return sum == FlownAdded::Last ? -500.0f + back + flown : flown - 500.0f + back;
}

}  // namespace

// The caller sets the texture and blending. A higher index is nearer the viewer: with flown = 200,
// index 61 is at z = 5 and drawn, while index 62 is at 10 and dropped with those after it.
void DrawSquareStreams(float t, int count, float flown, FlownAdded sum) {
    for (int i = 0; i < count; ++i) {
        const float z = StreamDepth(i, flown, sum);
        if (!(z < 10.0f)) continue;
        // Grows from 12.05 at z = -500 to just under 17.15 at the cut-off.
        const float size = (505.0f + z) * 0.01f + 12.0f;
        // Taken as radians, steps of 1000 go round many times, so neighbouring squares land far
        // apart, yet an index keeps its place from frame to frame without any stored state. Both
        // coordinates use the same sine, which puts this stream on a slanted line.
        const float a = 1000.0f * static_cast<float>(i);
        DrawSquare(size, 15.0f * std::sin(a) - 5.0f, 15.0f * std::sin(a), z,
                   t * 0.1f + 45.0f * static_cast<float>(i), 1.0f, 0.0f, 0.0f);
    }
    for (int i = 0; i < count; ++i) {
        const float z = StreamDepth(i, flown, sum);
        if (!(z < 10.0f)) continue;
        const float size = (505.0f + z) * 0.01f + 12.0f;
        const float a = 1000.0f * static_cast<float>(i);
        // Half the angle used for x, so this stream spreads along a curve instead of a line.
        const float b = 500.0f * static_cast<float>(i);
        DrawSquare(size, 15.0f * std::cos(a) + 5.0f, 15.0f * std::cos(b), z,
                   t * 0.1f + 30.0f * static_cast<float>(i), 1.0f, 0.0f, 0.0f);
    }
}

// Returns with lighting and blending off and the depth cleared, so a caller that draws lit things
// afterwards must enable lighting again. Unlit, the picture takes its tint from the current
// colour.
void DrawSpaceOverlay(GLuint texture, float x, float y) {
    FreshLayer(kLetterbox);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, texture);
    SetSphereMap(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    DrawSquare(2000.0f, x, y, -1950.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Left on, generated coordinates would replace the glTexCoord values of whatever is drawn
    // next.
    SetSphereMap(0);
    glDisable(GL_BLEND);
}

namespace {

// The diffuse colour of the light and the material, as last set.
GLfloat gDiffuse[4] = {0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

// Run this before SetupMaterial, which reads the diffuse colour stored here. GL transforms the
// light's position by the modelview matrix of the moment, so the matrix at the call decides where
// the light stands.
void SetupLight() {
    gDiffuse[0] = 0.8f;
    gDiffuse[1] = 0.8f;
    gDiffuse[2] = 0.8f;
    gDiffuse[3] = 1.0f;
    const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 1.0f};
    const GLfloat position[] = {0.0f, 25.0f, 0.0f, 1.0f};
    const GLfloat specular[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat spotDirection[] = {0.0f, -1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, gDiffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spotDirection);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0.0f);
    // A cutoff of 180 shines in all directions, so the spot direction has no effect; the
    // attenuation below keeps the light equally strong at any distance.
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
}

void SetupMaterial() {
    const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 1.0f};
    const GLfloat specular[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat emission[] = {0.1f, 0.1f, 0.1f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, gDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 32.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glEnable(GL_COLOR_MATERIAL);
    // From here on the current colour drives the ambient and diffuse
    // reflectance. Some drivers (Mesa) hand the colour to the material only
    // when it changes, so a white colour would leave the 0.8 grey above in
    // place for every white surface; hand the current colour over now.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // GL ignores glMaterial for the reflectances that follow the colour, so the following has to
    // be off for this write.
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    glEnable(GL_COLOR_MATERIAL);
}

// While GL_COLOR_MATERIAL is on, the material's diffuse keeps following the current colour, so
// what changes on screen comes from the light.
void SetDiffuse(float red, float green, float blue) {
    gDiffuse[0] = red;
    gDiffuse[1] = green;
    gDiffuse[2] = blue;
    gDiffuse[3] = 1.0f;
    glLightfv(GL_LIGHT0, GL_DIFFUSE, gDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, gDiffuse);
}

// Exactly 1 switches it on and any other value off. The coordinates come from the normals, so the
// geometry drawn must supply them.
void SetSphereMap(int on) {
    if (on == 1) {
        glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

// Pair each 1 with a 0: the first pushes the projection matrix and the second pops it. The
// modelview matrix isn't saved, and 0 sets fixed states instead of restoring the earlier ones.
// Other values do nothing.
void Set2DMode(int mode) {
    if (mode == 1) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        // One unit is one canvas pixel, with the origin at the bottom left and y running up.
        glOrtho(0.0, Canvas::kWidth, 0.0, Canvas::kHeight, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        canvas::Viewport(0, 0, Canvas::kWidth, Canvas::kHeight);
        glClear(GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glColor3f(1.0f, 1.0f, 1.0f);
    } else if (mode == 0) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        canvas::Viewport(0, 0, Canvas::kWidth, Canvas::kHeight);
        glColor3f(1.0f, 1.0f, 1.0f);
    }
}

// Here v = 1 lies at y and v = 0 at y + h, with y used as given; DrawQuad2D measures y down from
// the canvas top instead.
void DrawQuad(GLuint texture, float x, float y, float w, float h) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPushMatrix();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x, y, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x + w, y, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x + w, y + h, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x, y + h, 0.0f);
    glEnd();
    glPopMatrix();
}

void DrawQuad2D(GLuint texture, float x, float y, float w, float h) {
    DrawQuad2DPartial(1.0f, 1.0f, texture, x, y, w, h);
}

void DrawQuad2DPartial(float shown, float full, GLuint texture, float x, float y, float w, float h) {
    // Comes to shown / full: 30 of 120 gives 0.25, the bottom quarter of the picture. That part is
    // stretched over the whole rectangle, so the caller scales h to keep proportions. full must
    // not be 0.
    const float a = 1.0f - (full - shown) / full;
    const float top = static_cast<float>(Canvas::kHeight) - y;
    const float bottom = static_cast<float>(Canvas::kHeight) - (y + h);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPushMatrix();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, a);
    glVertex3f(x, top, 0.0f);
    glTexCoord2f(1.0f, a);
    glVertex3f(x + w, top, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x + w, bottom, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x, bottom, 0.0f);
    glEnd();
    glPopMatrix();
}

// Points on an edge count as outside, so a rectangle of zero width or height contains nothing.
bool PointInRect(float x, float y, float w, float h, float px, float py) {
    return x < px && px < x + w && y < py && py < y + h;
}
