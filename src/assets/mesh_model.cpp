#include "assets/mesh_model.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "assets/asset_file.h"
#include "assets/draw_path.h"
#include "platform/result.h"

namespace {

const uint64_t kHeaderBytes = 20;
const uint64_t kRecordBytes = 24;
const uint64_t kVertexBytes = 44;  // 12 + 12 + 8 + 12
const int kFloatsPerVertex = 11;

// One corner of a triangle: texture coordinate, normal, position.
inline void EmitCorner(const MeshObject& object, int32_t k) {
    glTexCoord2f(object.texCoords[2 * k], object.texCoords[2 * k + 1]);
    glNormal3f(object.normals[3 * k], object.normals[3 * k + 1], object.normals[3 * k + 2]);
    glVertex3f(object.positions[3 * k], object.positions[3 * k + 1], object.positions[3 * k + 2]);
}

}  // namespace

MeshModel::MeshModel() = default;

MeshModel::~MeshModel() { Clear(); }

void MeshModel::Clear() {
    if (list_) glDeleteLists(list_, 1);
    list_ = 0;
    delete[] objects;
    delete[] secondTable;
    delete[] vertexData_;
    objects = nullptr;
    secondTable = nullptr;
    vertexData_ = nullptr;
    vertexTotal_ = 0;
    headerA = 0;
    objectCount = 0;
    headerB = 0;
}

void MeshModel::Swap(MeshModel& other) {
    std::swap(headerA, other.headerA);
    std::swap(objectCount, other.objectCount);
    std::swap(headerB, other.headerB);
    std::swap(objects, other.objects);
    std::swap(secondTable, other.secondTable);
    std::swap(vertexData_, other.vertexData_);
    std::swap(vertexTotal_, other.vertexTotal_);
    std::swap(list_, other.list_);
}

platform::Result MeshModel::Load(const char* path) {
    Clear();
    // A file that can't be used leaves the model empty (it draws nothing)
    // and its result says why.
    auto fail = [path](const std::string& why) {
        return platform::Result::Fail(path ? path : "", "model not loaded", why);
    };
    AssetFile file;
    const platform::Result opened = file.Open(path, kMaxModelFileBytes);
    if (!opened) return fail(opened.reason);
    const uint64_t fileSize = file.Size();

    uint8_t header[kHeaderBytes];
    if (fileSize < kHeaderBytes || !file.Read(header, kHeaderBytes)) return fail("shorter than its 20-byte header");
    const int32_t count = ReadInt32(header + 4);
    if (count < 0) return fail("negative object count");
    const uint64_t n = uint64_t(count);
    const uint64_t tableBytes = 2 * kRecordBytes * n;
    if (tableBytes > fileSize - kHeaderBytes) return fail("object tables run past the end of the file");

    std::unique_ptr<uint8_t[]> tables = file.ReadBlock(tableBytes);
    if (!tables) return fail("cannot read the object tables");

    // Every vertex count must be whole triangles and fit what is left of the file.
    const uint64_t vertexRoom = (fileSize - kHeaderBytes - tableBytes) / kVertexBytes;
    uint64_t totalVertices = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const int32_t v = ReadInt32(tables.get() + i * kRecordBytes);
        if (v < 0 || v % 3 != 0) return fail("a vertex count that is not whole triangles");
        totalVertices += uint64_t(v);
        if (totalVertices > vertexRoom) return fail("vertices run past the end of the file");
    }
    if (kHeaderBytes + tableBytes + kVertexBytes * totalVertices != fileSize)
        return fail("the file is longer than its vertices");

    std::unique_ptr<MeshObject[]> table(new (std::nothrow) MeshObject[n]);
    std::unique_ptr<MeshObject[]> second(new (std::nothrow) MeshObject[n]);
    const uint64_t floatCount = totalVertices * kFloatsPerVertex;
    std::unique_ptr<float[]> data(new (std::nothrow) float[floatCount ? floatCount : 1]);
    if (!table || !second || !data) return fail("out of memory");
    if (!file.Read(data.get(), kVertexBytes * totalVertices)) return fail("read error");

    // The four blocks follow each other; each object's run sits at the same
    // vertex offset in every block.
    float* positions = data.get();
    float* normals = positions + 3 * totalVertices;
    float* texCoords = normals + 3 * totalVertices;
    float* extra = texCoords + 2 * totalVertices;
    uint64_t first = 0;
    for (uint64_t i = 0; i < n; ++i) {
        MeshObject& object = table[i];
        object.vertexCount = ReadInt32(tables.get() + i * kRecordBytes);
        object.objectWord = ReadInt32(tables.get() + i * kRecordBytes + 4);
        object.positions = positions + 3 * first;
        object.normals = normals + 3 * first;
        object.texCoords = texCoords + 2 * first;
        object.extra = extra + 3 * first;
        first += uint64_t(object.vertexCount);
        second[i].vertexCount = ReadInt32(tables.get() + (n + i) * kRecordBytes);
        second[i].objectWord = ReadInt32(tables.get() + (n + i) * kRecordBytes + 4);
    }

    headerA = ReadInt32(header);
    headerB = ReadInt32(header + 8);
    objectCount = count;
    objects = table.release();
    secondTable = second.release();
    vertexData_ = data.release();
    vertexTotal_ = int32_t(totalVertices);

    // The triangles as a display list, made once here (glGenLists gives 0
    // without a GL context: the model then draws in immediate mode).
    list_ = glGenLists(1);
    if (list_) {
        glNewList(list_, GL_COMPILE);
        EmitTriangles(nullptr);
        glEndList();
    }
    // Loaded, but says so when it draws nothing.
    platform::Result result;
    if (objectCount == 0) {
        result.file = path;
        result.what = "model holds no objects; it draws nothing";
    }
    return result;
}

void MeshModel::EmitTriangles(const float (*tint)[3]) const {
    glBegin(GL_TRIANGLES);
    for (int32_t i = 0; i < objectCount; ++i) {
        const MeshObject& object = objects[i];
        for (int32_t j = 0; j + 2 < object.vertexCount; j += 3) {
            for (int32_t corner = 0; corner < 3; ++corner) {
                if (tint) glColor3f(tint[corner][0], tint[corner][1], tint[corner][2]);
                EmitCorner(object, j + corner);
            }
        }
        if (tint) glColor3f(1.0f, 1.0f, 1.0f);
    }
    glEnd();
}

namespace {

// The tinted draws' colour array, shared by every model: vertex k takes
// corner k mod 3's colour whichever model it belongs to, and the models
// drawn tinted in one frame share one tint, so the array is filled once a
// frame for the longest of them.
const float* TintColours(const float (*tint)[3], int32_t vertices) {
    static std::vector<float> colours;
    static float shown[3][3];
    static size_t filled = 0;  // floats holding `shown`
    if (std::memcmp(shown, tint, sizeof shown) != 0) {
        std::memcpy(shown, tint, sizeof shown);
        filled = 0;
    }
    const size_t needed = 3 * size_t(vertices);
    if (colours.size() < needed) colours.resize(needed);
    for (size_t k = filled / 3; k < size_t(vertices); ++k) std::memcpy(&colours[3 * k], shown[k % 3], sizeof shown[0]);
    if (filled < needed) filled = needed;
    return colours.data();
}

}  // namespace

// The same triangles as one array draw: the loaded blocks are the arrays,
// and each vertex's colour is its corner's tint (objects hold whole
// triangles, so vertex k is corner k mod 3). The colour ends white, as
// after the immediate loop.
void MeshModel::DrawTintedArrays(const float (*tint)[3]) const {
    if (vertexTotal_ > 0) {
        const float* colours = TintColours(tint, vertexTotal_);
        const float* positions = vertexData_;
        const float* normals = positions + 3 * vertexTotal_;
        const float* texCoords = normals + 3 * vertexTotal_;
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, colours);
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
        glNormalPointer(GL_FLOAT, 0, normals);
        glVertexPointer(3, GL_FLOAT, 0, positions);
    }
    glDrawArrays(GL_TRIANGLES, 0, vertexTotal_);
    if (vertexTotal_ > 0) {
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    if (objectCount > 0) glColor3f(1.0f, 1.0f, 1.0f);
}

void MeshModel::Draw(float x, float y, float z, float angle, float sx, float sy, float sz, float ax, float ay,
                     float az) const {
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(angle, ax, ay, az);
    glScalef(sx, sy, sz);
    if (list_ && !DrawImmediate())
        glCallList(list_);
    else
        EmitTriangles(nullptr);
    glPopMatrix();
}

void MeshModel::DrawTinted(float phase, float x, float y, float z, float angle, float sx, float sy, float sz,
                           float ax, float ay, float az) const {
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(angle, ax, ay, az);
    glScalef(sx, sy, sz);
    const float s = float(std::sin(double(phase)));
    const float c = float(std::cos(double(phase)));
    // Each corner of a triangle takes its own colour, with a floor.
    const float tint[3][3] = {
        {std::max(c, 0.4f), std::max(s, 0.4f), std::max(c, 0.4f)},
        {std::max(c, 0.3f), std::max(s, 0.3f), std::max(s, 0.3f)},
        {std::max(s, 0.3f), std::max(c, 0.3f), std::max(c, 0.3f)},
    };
    if (DrawImmediate())
        EmitTriangles(tint);
    else
        DrawTintedArrays(tint);
    glPopMatrix();
}
