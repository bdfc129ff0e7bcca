// Scene toolkit: time windows, the free camera and the textured quads the
// scenes share.
#pragma once

struct TimeWindow {
    float start = 0.0f;
    float length = 0.0f;

    bool Set(float start, float length);
    bool Contains(float t) const;
    int StepIndex(float t, int step) const;
};

class FreeCamera {
public:
    FreeCamera();
    bool Reset();
    void UpdateTarget();
    void Apply() const;

    float position[3];
    float up[3];
    float target[3];
    float yaw;
    float pitch;
};

void DrawSquare(float halfSize, float x, float y, float z, float angle, float ax, float ay, float az);
void DrawRect(float halfWidth, float halfHeight, float x, float y, float z, float angle, float ax, float ay,
              float az);
