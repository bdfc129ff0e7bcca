// MeshModel: a static, non-indexed triangle mesh of one or more objects, read
// from a .bin file and drawn in immediate mode with a placement.
#pragma once

#include <cstdint>

struct MeshObject {
    int32_t vertexCount = 0;
    int32_t objectWord = 0;
    float* positions = nullptr;  // 3 per vertex
    float* normals = nullptr;    // 3 per vertex
    float* texCoords = nullptr;  // 2 per vertex
    float* extra = nullptr;      // 3 per vertex
};

class MeshModel {
public:
    MeshModel();
    virtual ~MeshModel();
    MeshModel(const MeshModel&) = delete;
    MeshModel& operator=(const MeshModel&) = delete;

    bool Load(const char* path);
    void Draw(float x, float y, float z, float angle, float sx, float sy, float sz, float ax, float ay,
              float az) const;
    void DrawTinted(float phase, float x, float y, float z, float angle, float sx, float sy, float sz,
                    float ax, float ay, float az) const;

    int32_t headerA = 0;
    int32_t objectCount = 0;
    int32_t headerB = 0;
    MeshObject* objects = nullptr;
    MeshObject* secondTable = nullptr;
};
