/*
 * Reads a sequence of triangle meshes into three heap blocks and draws one of them, or a mix of
 * two, under a given placement. Load checks the counts against the file size, then points frames
 * at runs of object records and objects at runs of one shared vertex block. Play limits the
 * requested frame, remembers it and hands it to DrawFrame. DrawBlended mixes two frames vertex by
 * vertex when their objects match in number and size, and otherwise falls back to DrawFrame. The
 * drawing calls need a current GL context; loading, swapping and clearing make no GL calls.
 */
#include "assets/vertex_animation.h"

#include <GL/gl.h>

#include <memory>
#include <new>
#include <utility>

#include "assets/asset_file.h"
#include "assets/draw_path.h"
#include "platform/result.h"

namespace {

// These sizes are 64-bit so that a count from the file, at most 2^31 - 1, can be multiplied by
// them without overflow.
const uint64_t kHeaderBytes = 8;
const uint64_t kFrameRecordBytes = 8;
// Only the first 4 bytes of a record, its vertex count, are read; the full size is the step from
// one record to the next.
const uint64_t kObjectRecordBytes = 12;
const uint64_t kVertexBytes = 24;  // position and normal

}  // namespace

VertexAnimation::VertexAnimation() = default;

VertexAnimation::~VertexAnimation() { Clear(); }

// Only the three blocks are owned. The pointers inside frames and objects lead into them and must
// not be deleted on their own. Resetting to null and zero lets Clear run again, and makes the
// range checks in the draws turn every frame number away.
void VertexAnimation::Clear() {
    delete[] frames;
    delete[] objects_;
    delete[] vertexData_;
    frames = nullptr;
    objects_ = nullptr;
    vertexData_ = nullptr;
    frameCount = 0;
    currentFrame = 0;
}

// Frames and objects point into heap blocks, not into the VertexAnimation itself, so exchanging
// the block pointers leaves those inner pointers valid. All three blocks have to move together.
void VertexAnimation::Swap(VertexAnimation& other) {
    std::swap(frameCount, other.frameCount);
    std::swap(frames, other.frames);
    std::swap(currentFrame, other.currentFrame);
    std::swap(objects_, other.objects_);
    std::swap(vertexData_, other.vertexData_);
}

// Works in two stages: counts are checked and data is read into local owners, then the members are
// set once nothing can fail any more. An early return therefore frees what was allocated and
// leaves the members as Clear set them.
platform::Result VertexAnimation::Load(const char* path) {
    // The old content goes before the new file is opened, so a failed load does not keep it. To
    // keep a live animation until its replacement is ready, load into another object and Swap.
    Clear();
    // A file that can't be used leaves the animation empty (it draws
    // nothing) and its result says why.
    auto fail = [path](const std::string& why) {
        return platform::Result::Fail(path ? path : "", "animation not loaded", why);
    };
    // Reads pass no offset, so they have to follow the file's order: header, frame records, object
    // records, vertices.
    AssetFile file;
    const platform::Result opened = file.Open(path, kMaxAnimationFileBytes);
    if (!opened) return fail(opened.reason);
    const uint64_t fileSize = file.Size();

    uint8_t header[kHeaderBytes];
    // The size test also keeps the unsigned subtractions of kHeaderBytes below from wrapping
    // round.
    if (fileSize < kHeaderBytes || !file.Read(header, kHeaderBytes)) return fail("shorter than its 8-byte header");
    const int32_t count = ReadInt32(header);
    if (count < 0) return fail("negative frame count");
    const uint64_t frameTotal = uint64_t(count);
    const uint64_t frameBytes = kFrameRecordBytes * frameTotal;
    if (frameBytes > fileSize - kHeaderBytes) return fail("frame table runs past the end of the file");
    // The bytes not yet accounted for. Two frames of one 3-vertex object each make a file of 8 +
    // 16 + 24 + 144 = 192 bytes: left is 168 here, 144 after the object records, and exactly 6
    // vertices of 24 bytes fill it.
    uint64_t left = fileSize - kHeaderBytes - frameBytes;

    std::unique_ptr<uint8_t[]> frameRecords = file.ReadBlock(frameBytes);
    if (!frameRecords) return fail("cannot read the frame table");
    uint64_t objectTotal = 0;
    for (uint64_t f = 0; f < frameTotal; ++f) {
        const int32_t o = ReadInt32(frameRecords.get() + f * kFrameRecordBytes);
        if (o < 0) return fail("negative object count in a frame");
        objectTotal += uint64_t(o);
        // Tested after each addition, so the sum stops growing soon after it passes the limit and
        // cannot wrap. Dividing left avoids multiplying a total that has not been checked yet.
        if (objectTotal > left / kObjectRecordBytes) return fail("object records run past the end of the file");
    }
    const uint64_t objectBytes = kObjectRecordBytes * objectTotal;
    left -= objectBytes;

    std::unique_ptr<uint8_t[]> objectRecords = file.ReadBlock(objectBytes);
    if (!objectRecords) return fail("cannot read the object records");
    uint64_t vertexTotal = 0;
    for (uint64_t i = 0; i < objectTotal; ++i) {
        const int32_t v = ReadInt32(objectRecords.get() + i * kObjectRecordBytes);
        if (v < 0 || v % 3 != 0) return fail("a vertex count that is not whole triangles");
        vertexTotal += uint64_t(v);
        if (vertexTotal > left / kVertexBytes) return fail("vertices run past the end of the file");
    }
    // The loop above has ruled out too many vertices, so a difference here can only mean surplus
    // bytes.
    if (kVertexBytes * vertexTotal != left) return fail("the file is longer than its vertices");

    std::unique_ptr<AnimationFrame[]> frameTable(new (std::nothrow) AnimationFrame[frameTotal]);
    std::unique_ptr<AnimationObject[]> objectTable(new (std::nothrow) AnimationObject[objectTotal]);
    const uint64_t floatCount = 6 * vertexTotal;
    // With no vertices one float is still allocated, so data points at real storage.
    std::unique_ptr<float[]> data(new (std::nothrow) float[floatCount ? floatCount : 1]);
    if (!frameTable || !objectTable || !data) return fail("out of memory");
    // The floats go straight from the file into memory without conversion, unlike the counts,
    // which pass through ReadInt32. This relies on the machine storing floats as the file does.
    if (!file.Read(data.get(), kVertexBytes * vertexTotal)) return fail("read error");

    // Positions of every frame and object, then their normals: each object's
    // run sits at the same vertex offset in both blocks.
    float* positions = data.get();
    // In the 6-vertex example the normals start at float 18. The second frame's object has first =
    // 3, so its positions start at float 9 and its normals at float 27.
    float* normals = positions + 3 * vertexTotal;
    uint64_t object = 0;
    uint64_t first = 0;
    for (uint64_t f = 0; f < frameTotal; ++f) {
        AnimationFrame& frame = frameTable[f];
        frame.objectCount = ReadInt32(frameRecords.get() + f * kFrameRecordBytes);
        // A frame without objects gets the place where the next frame's objects start, or the end
        // of the table, so this pointer may be followed only when objectCount is above 0.
        frame.objects = objectTable.get() + object;
        // object runs on across frames while o restarts in each, because the object records of all
        // frames form one continuous list.
        for (int32_t o = 0; o < frame.objectCount; ++o, ++object) {
            AnimationObject& target = objectTable[object];
            target.vertexCount = ReadInt32(objectRecords.get() + object * kObjectRecordBytes);
            target.positions = positions + 3 * first;
            target.normals = normals + 3 * first;
            first += uint64_t(target.vertexCount);
        }
    }

    // Playing shows frames 0 .. F - 2 only.
    frameCount = count;
    // release hands over ownership without moving the blocks, so the pointers stored in them above
    // stay valid.
    frames = frameTable.release();
    objects_ = objectTable.release();
    vertexData_ = data.release();
    currentFrame = 0;
    // Loaded, but says so when it draws nothing.
    platform::Result result;
    // Two is the least that Play can show: with one frame its upper limit is 1 - 2 = -1, which
    // DrawFrame turns away.
    if (frameCount < 2) {
        result.file = path;
        result.what = "animation holds fewer than two frames; it draws nothing";
    }
    return result;
}

void VertexAnimation::DrawFrame(int frame, float x, float y, float z, float angle, float sx, float sy, float sz,
                                float ax, float ay, float az) const {
    // Returning before glPushMatrix keeps the matrix stack balanced. An empty animation has
    // frameCount 0, so its null frames pointer is never indexed.
    if (frame < 0 || frame > frameCount - 1) return;
    glPushMatrix();
    // GL applies the last call first: a vertex is scaled, then rotated by angle degrees about (ax,
    // ay, az), then moved to (x, y, z).
    glTranslatef(x, y, z);
    glRotatef(angle, ax, ay, az);
    glScalef(sx, sy, sz);
    const AnimationFrame& shown = frames[frame];
    if (!DrawImmediate()) {
        // A frame's objects lie one after another in both blocks: one array
        // draw over all of them, straight from the loaded data.
        int32_t total = 0;
        for (int32_t o = 0; o < shown.objectCount; ++o) total += shown.objects[o].vertexCount;
        // A total above 0 proves that objects[0] exists. Its pointers mark the start of the
        // frame's run even if that object has no vertices itself, since an empty object does not
        // advance the offset in Load.
        if (total > 0) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glEnableClientState(GL_VERTEX_ARRAY);
            glNormalPointer(GL_FLOAT, 0, shown.objects[0].normals);
            glVertexPointer(3, GL_FLOAT, 0, shown.objects[0].positions);
        }
        glDrawArrays(GL_TRIANGLES, 0, total);
        if (total > 0) {
            // Arrays left enabled would be read by later array draws that set no pointers of their
            // own.
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        }
        glPopMatrix();
        return;
    }
    glBegin(GL_TRIANGLES);
    for (int32_t o = 0; o < shown.objectCount; ++o) {
        const AnimationObject& object = shown.objects[o];
        for (int32_t j = 0; j + 2 < object.vertexCount; j += 3) {
            for (int32_t k = j; k < j + 3; ++k) {
                glNormal3f(object.normals[3 * k], object.normals[3 * k + 1], object.normals[3 * k + 2]);
                glVertex3f(object.positions[3 * k], object.positions[3 * k + 1], object.positions[3 * k + 2]);
            }
        }
    }
    glEnd();
    glPopMatrix();
}

void VertexAnimation::DrawBlended(int frame, int next, float w, float x, float y, float z, float angle, float sx,
                                  float sy, float sz, float ax, float ay, float az) const {
    if (frame < 0 || frame > frameCount - 1) return;
    // The range test on next comes first, so frames[next] is not indexed when next is out of
    // range. The loop below stops at the first object whose vertex count differs.
    bool same = next >= 0 && next <= frameCount - 1 && frames[next].objectCount == frames[frame].objectCount;
    for (int32_t o = 0; same && o < frames[frame].objectCount; ++o)
        same = frames[next].objects[o].vertexCount == frames[frame].objects[o].vertexCount;
    // These cases need no mixing, and DrawFrame can use its array path for them. It places the
    // mesh itself, so this has to return before the glPushMatrix below.
    if (!same || w <= 0.0f || next == frame) {
        DrawFrame(frame, x, y, z, angle, sx, sy, sz, ax, ay, az);
        return;
    }
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(angle, ax, ay, az);
    glScalef(sx, sy, sz);
    const AnimationFrame& a = frames[frame];
    const AnimationFrame& b = frames[next];
    // The weights add up to 1: with w = 0.25, a coordinate going from 2 to 6 becomes 0.75 * 2 +
    // 0.25 * 6 = 3. w has no upper limit here, so a value above 1 carries the mesh past next.
    const float v = 1.0f - w;
    // The mixed vertices are in no stored block, so they are sent one by one whatever
    // DrawImmediate says.
    glBegin(GL_TRIANGLES);
    for (int32_t o = 0; o < a.objectCount; ++o) {
        const AnimationObject& p = a.objects[o];
        const AnimationObject& q = b.objects[o];
        // Rounds down to whole triangles, 7 to 6 for example. Counts that came through Load are
        // multiples of 3 and stay as they are.
        const int32_t whole = p.vertexCount - p.vertexCount % 3;
        for (int32_t k = 0; k < whole; ++k) {
            const int32_t i = 3 * k;
            glNormal3f(v * p.normals[i] + w * q.normals[i], v * p.normals[i + 1] + w * q.normals[i + 1],
                       v * p.normals[i + 2] + w * q.normals[i + 2]);
            glVertex3f(v * p.positions[i] + w * q.positions[i], v * p.positions[i + 1] + w * q.positions[i + 1],
                       v * p.positions[i + 2] + w * q.positions[i + 2]);
        }
    }
    glEnd();
    glPopMatrix();
}

void VertexAnimation::Play(int frame, float x, float y, float z, float angle, float sx, float sy, float sz, float ax,
                           float ay, float az) {
    currentFrame = frame;
    // The lower limit has to come before the upper one. With 10 frames, -3 becomes 0 and 12
    // becomes 8. With one frame or none the upper limit is negative and must win, so that
    // DrawFrame draws nothing; in the other order a single frame would be shown.
    if (currentFrame <= 0) currentFrame = 0;
    // The last stored frame is never shown from here: the limit is F - 2.
    if (currentFrame >= frameCount - 2) currentFrame = frameCount - 2;
    DrawFrame(currentFrame, x, y, z, angle, sx, sy, sz, ax, ay, az);
}
