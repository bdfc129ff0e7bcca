// Scene toolkit: time windows, the free camera and the textured quads the
// scenes share. Times are show times in milliseconds; angles handed to
// drawing calls are degrees.
#pragma once

// A stretch of show time. A scene fills its windows once when it loads.
struct TimeWindow {
    float start = 0.0f;   // first show time inside, ms
    float length = 0.0f;  // the window ends at start + length

    bool Set(float start, float length);
    // True for start <= t <= start + length: both ends are inside.
    bool Contains(float t) const;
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

// A rectangle of the window in GL's pixel coordinates (origin bottom left).
struct Viewport {
    int x, y, w, h;
};

// The letterboxed band the 3D picture fills: 100 rows above and below.
constexpr Viewport kLetterbox{0, 100, 1024, 568};

// A layer drawn over everything before it: the viewport, its own depth (the
// depth buffer is cleared) and the identity model-view.
void FreshLayer(const Viewport& v);
