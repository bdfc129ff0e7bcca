// Scene toolkit: time windows, the free camera, the textured quads and the
// GL state (light, material, sphere map, 2D mode) the scenes and the shell
// share. Times are show times in milliseconds; angles handed to drawing
// calls are degrees. The picture is always drawn at the canvas's 1024 x 768.
#pragma once

#include <GL/gl.h>

#include "timeline/cues.h"
#include "window/canvas.h"

// A stretch of show time (start, length, Contains: both ends inside). A
// scene fills its windows once when it loads, from the timeline's spans.
struct TimeWindow : cue::Span {
    bool Set(float start, float length);
    bool Set(const cue::Span& span) { return Set(span.start, span.length); }
    // Whole steps of `step` ms since the window opened, truncated toward zero.
    int StepIndex(float t, int step) const;
};

// A look-at camera steered by two angles (yaw, pitch) or placed directly by
// writing position and target.
class FreeCamera {
public:
    FreeCamera();
    // Eye and target at the origin, up +y, yaw and pitch 270.
    bool Reset();
    // Brings each angle one turn nearer 0 .. 360 (a single pass), then puts the
    // target at position + (cos yaw, cos pitch, sin yaw).
    void UpdateTarget();
    // Multiplies the current matrix by the look-at transform from position to
    // target with +y up. The caller loads the identity first.
    void Apply() const;

    float position[3];
    float up[3];
    float target[3];
    float yaw;
    float pitch;
};

// A textured quad in its local z = 0 plane, facing +z, pushed, translated to
// (x, y, z) and rotated by angle degrees about (ax, ay, az); angle 0 with any
// axis (even 0, 0, 0) means no rotation. Sets no texture, colour, blending or
// depth state.
void DrawSquare(float halfSize, float x, float y, float z, float angle, float ax, float ay, float az);
void DrawRect(float halfWidth, float halfHeight, float x, float y, float z, float angle, float ax, float ay,
              float az);

// Two streams of additive squares flying at the viewer, drawn with whatever
// texture and state is set: square i stands at z = -500 + 5 i moved on by
// `flown` units, and is left out once it reaches z = 10. They
// grow as they come nearer, 1000 i and 500 i radians (whole numbers)
// scatter them irregularly along their streams, and they turn about x at
// 0.1 degrees a ms, 45 and 30 degrees apart. `count` squares have set off.
// A square's depth is summed with the distance flown added last,
// (-500 + 5 i) + flown, or first, (flown - 500) + 5 i: the two round
// differently, and each stream keeps the sum it was made with.
enum class FlownAdded { Last, First };
void DrawSquareStreams(float t, int count, float flown, FlownAdded sum);

// The space picture, sphere-mapped and added on unlit, as a 2000-unit
// square at (x, y, -1950) over everything drawn before (a fresh layer in
// the letterbox). Leaves lighting off.
void DrawSpaceOverlay(GLuint texture, float x, float y);

// A layer drawn over everything before it: the viewport, its own depth (the
// depth buffer is cleared) and the identity model-view.
void FreshLayer(const Viewport& v);

// The show's one light: a point 25 units above the eye, pointing down, with
// a 0.8 grey diffuse colour (kept: SetupMaterial gives it to the material).
void SetupLight();
// The material every surface starts from: the kept diffuse colour, a soft
// shine, and from then on the current colour driving ambient and diffuse.
void SetupMaterial();
// The light's and the material's diffuse colour (kept as well).
void SetDiffuse(float red, float green, float blue);
// Sphere-mapped texture coordinates on (1) or off (any other value).
void SetSphereMap(int on);
// 1: a 2D layer in canvas pixels (origin bottom left) over the picture,
// unlit, without depth test or blending, white; the projection is pushed.
// 0: back to the 3D state (the projection popped, lit, depth-tested, the
// whole canvas as viewport). Other values change nothing.
void Set2DMode(int mode);

// A textured quad with its corner at (x, y) in the current matrices, the
// picture upright for a y-up projection.
void DrawQuad(GLuint texture, float x, float y, float w, float h);
// In 2D mode: a textured quad at (x, y) measured from the top left corner.
void DrawQuad2D(GLuint texture, float x, float y, float w, float h);
// The same showing only the bottom shown / full of the picture (the
// texture's v from 0 up to shown / full).
void DrawQuad2DPartial(float shown, float full, GLuint texture, float x, float y, float w, float h);
// True when (px, py) lies strictly inside the rectangle: no edge counts.
bool PointInRect(float x, float y, float w, float h, float px, float py);
