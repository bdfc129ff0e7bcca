// VertexAnimation: a sequence of complete triangle meshes, one per frame, read
// from an .abin file; frame k is drawn as the k-th stored mesh, as one vertex
// array draw over the loaded data (no copy: a frame is drawn only while it
// is shown, and lists of every frame would double the memory the figures
// take). See assets/draw_path.h.
#pragma once

#include <cstdint>

#include "platform/result.h"

struct AnimationObject {
    int32_t vertexCount = 0;
    float* positions = nullptr;  // 3 per vertex
    float* normals = nullptr;    // 3 per vertex
};

struct AnimationFrame {
    int32_t objectCount = 0;
    AnimationObject* objects = nullptr;
};

// An .abin file, all little-endian: an 8-byte header (F, an unused slot), F
// 8-byte frame records (O, an unused slot), then every frame's 12-byte object
// records (V, two unused slots), then all positions and then all normals (12
// bytes a vertex each), frames and objects in order. Exactly 8 + 8 F + 12 (sum
// of O) + 24 (sum of V) bytes.
class VertexAnimation {
public:
    VertexAnimation();
    ~VertexAnimation();
    VertexAnimation(const VertexAnimation&) = delete;
    VertexAnimation& operator=(const VertexAnimation&) = delete;

    // Ok when the file was read (saying so when it has fewer than two
    // frames); a missing or damaged file leaves the animation empty (every
    // draw draws nothing) and fails with "animation not loaded" and why.
    // Nothing is reported here.
    platform::Result Load(const char* path);
    // Exchanges everything the two animations hold, so an animation loaded
    // on the side can take a live one's place (the old content leaves with
    // the other object). A member added to the class belongs in here too.
    void Swap(VertexAnimation& other);
    void DrawFrame(int frame, float x, float y, float z, float angle, float sx, float sy, float sz, float ax,
                   float ay, float az) const;
    void Play(int frame, float x, float y, float z, float angle, float sx, float sy, float sz, float ax,
              float ay, float az);
    // Frame `frame` moved the fraction `w` of the way to frame `next`
    // (positions and normals blended), placed as DrawFrame places it. Frames
    // whose objects differ in shape can't blend: `frame` is drawn as it is.
    void DrawBlended(int frame, int next, float w, float x, float y, float z, float angle, float sx, float sy,
                     float sz, float ax, float ay, float az) const;

    int32_t frameCount = 0;
    AnimationFrame* frames = nullptr;
    int32_t currentFrame = 0;

private:
    void Clear();
    // The frames' object records and every object's arrays live in these
    // blocks; the vertex block holds all positions, then all normals, as the
    // file lays them out.
    AnimationObject* objects_ = nullptr;
    float* vertexData_ = nullptr;
};
