// VertexAnimation: a sequence of complete triangle meshes, one per frame, read
// from an .abin file; frame k is drawn as the k-th stored mesh.
#pragma once

#include <cstdint>

struct AnimationObject {
    int32_t vertexCount = 0;
    float* positions = nullptr;  // 3 per vertex
    float* normals = nullptr;    // 3 per vertex
};

struct AnimationFrame {
    int32_t objectCount = 0;
    AnimationObject* objects = nullptr;
};

class VertexAnimation {
public:
    VertexAnimation();
    ~VertexAnimation();
    VertexAnimation(const VertexAnimation&) = delete;
    VertexAnimation& operator=(const VertexAnimation&) = delete;

    bool Load(const char* path);
    void DrawFrame(int frame, float x, float y, float z, float angle, float sx, float sy, float sz, float ax,
                   float ay, float az) const;
    void Play(int frame, float x, float y, float z, float angle, float sx, float sy, float sz, float ax,
              float ay, float az);

    int32_t frameCount = 0;
    AnimationFrame* frames = nullptr;
    int32_t currentFrame = 0;
};
