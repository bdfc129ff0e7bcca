// MeshModel: a static, non-indexed triangle mesh of one or more objects, read
// from a .bin file and drawn with a placement. Load compiles the triangles
// into a display list; Load again or the destructor releases it. See
// assets/draw_path.h.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "platform/result.h"

struct MeshObject {
    int32_t vertexCount = 0;
    int32_t objectWord = 0;
    float* positions = nullptr;  // 3 per vertex
    float* normals = nullptr;    // 3 per vertex
    float* texCoords = nullptr;  // 2 per vertex
    float* extra = nullptr;      // 3 per vertex
};

// A .bin file, all little-endian: a 20-byte header (word A, N, word B, two
// unused slots), N 24-byte object records (V, object word, four unused
// slots), N more records (the second table), then four vertex blocks over all
// objects in order: positions (12 bytes a vertex), normals (12), texture
// coordinates (8), extra vectors (12). Exactly 20 + 48 N + 44 (V1 + .. + VN)
// bytes.
class MeshModel {
public:
    MeshModel();
    virtual ~MeshModel();
    MeshModel(const MeshModel&) = delete;
    MeshModel& operator=(const MeshModel&) = delete;

    // Ok when the file was read (saying so when it holds no objects). A file
    // that is missing, of the wrong length for its counts, or holds a negative
    // count or a vertex count that is not a multiple of 3 leaves the model
    // empty (safe to draw) and fails with "model not loaded" and why. Nothing
    // is reported here.
    // With a GL context current, the triangles are compiled into a display
    // list here (without one, the model draws in immediate mode).
    platform::Result Load(const char* path);
    // Exchanges everything the two models hold, so a model loaded on the
    // side can take a live one's place (the old content leaves with the
    // other object). A member added to the class belongs in here too.
    void Swap(MeshModel& other);
    void Draw(float x, float y, float z, float angle, float sx, float sy, float sz, float ax, float ay,
              float az) const;
    void DrawTinted(float phase, float x, float y, float z, float angle, float sx, float sy, float sz,
                    float ax, float ay, float az) const;

    int32_t headerA = 0;
    int32_t objectCount = 0;
    int32_t headerB = 0;
    MeshObject* objects = nullptr;
    MeshObject* secondTable = nullptr;

private:
    void Clear();
    // glBegin .. glEnd over every object's triangles (texture coordinate,
    // normal, position a corner), optionally each corner in its tint and the
    // colour back to white after each object.
    void EmitTriangles(const float (*tint)[3]) const;
    void DrawTintedArrays(const float (*tint)[3]) const;

    // Every object's arrays are runs of this one block, which holds the four
    // vertex blocks exactly as the file lays them out.
    float* vertexData_ = nullptr;
    int32_t vertexTotal_ = 0;
    GLuint list_ = 0;  // the triangles, compiled by Load; 0 without a GL context
};
