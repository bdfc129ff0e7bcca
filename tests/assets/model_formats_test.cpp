// Round trips of the .bin and .abin formats through fixture files written
// byte by byte, and the files the loaders must turn away.
#include <gtest/gtest.h>

#include "assets/mesh_model.h"
#include "assets/vertex_animation.h"
#include "asset_fixtures.h"

using namespace fixtures;

namespace {

// The count check must come before the loops, which index both sides by it. ASSERT returns from
// this helper only; the calling test goes on.
void ExpectObjectMatches(const MeshObject& got, const MeshObjectData& want) {
    ASSERT_EQ(got.vertexCount, want.VertexCount());
    EXPECT_EQ(got.objectWord, want.word);
    for (int k = 0; k < got.vertexCount; ++k) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(got.positions[3 * k + c], want.positions[3 * k + c]);
            EXPECT_EQ(got.normals[3 * k + c], want.normals[3 * k + c]);
            EXPECT_EQ(got.extra[3 * k + c], want.extra[3 * k + c]);
        }
        for (int c = 0; c < 2; ++c) EXPECT_EQ(got.texCoords[2 * k + c], want.texCoords[2 * k + c]);
    }
}

TEST(MeshModelFile, SizesFollowTheLayout) {
    EXPECT_EQ(MeshFile({}).size(), 20u);
    EXPECT_EQ(MeshFile({NumberedObject(0, 3)}).size(), 20u + 48u + 44u * 3u);
    // Nine vertices in three objects: 20 + 144 + 396 = 560. The empty object still pays for its
    // two records.
    EXPECT_EQ(MeshFile({NumberedObject(0, 6), NumberedObject(1, 0), NumberedObject(2, 3)}).size(),
              20u + 48u * 3u + 44u * 9u);
}

TEST(MeshModelFile, RoundTripKeepsEveryObjectAndWord) {
    ScratchDir dir;
    // The middle object has no vertices, so its neighbours' data must follow one another directly.
    std::vector<MeshObjectData> objects = {NumberedObject(0, 6, 5), NumberedObject(1, 0, 6),
                                           NumberedObject(2, 3, 7)};
    MeshModel model;
    ASSERT_TRUE(model.Load(dir.Write("m.bin", MeshFile(objects, -3, 99)).c_str()));
    EXPECT_EQ(model.headerA, -3);
    EXPECT_EQ(model.headerB, 99);
    ASSERT_EQ(model.objectCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectObjectMatches(model.objects[i], objects[i]);
        // The second table keeps its own records (the writer puts word + 1 there).
        EXPECT_EQ(model.secondTable[i].vertexCount, objects[i].VertexCount());
        EXPECT_EQ(model.secondTable[i].objectWord, objects[i].word + 1);
    }
}

TEST(MeshModelFile, EmptyModelLoads) {
    ScratchDir dir;
    MeshModel model;
    EXPECT_TRUE(model.Load(dir.Write("empty.bin", MeshFile({})).c_str()));
    EXPECT_EQ(model.objectCount, 0);
}

TEST(MeshModelFile, ReloadReplacesTheModelAndAFailedLoadEmptiesIt) {
    ScratchDir dir;
    MeshModel model;
    ASSERT_TRUE(model.Load(dir.Write("a.bin", MeshFile({NumberedObject(0, 3)})).c_str()));
    ASSERT_TRUE(model.Load(dir.Write("b.bin", MeshFile({NumberedObject(4, 6), NumberedObject(5, 3)})).c_str()));
    // Stops the test before objects[1] is read if the second load kept the old single object.
    ASSERT_EQ(model.objectCount, 2);
    ExpectObjectMatches(model.objects[1], NumberedObject(5, 3));
    // The model still holds two objects here, so the empty state checked next is the work of the
    // failed load.
    EXPECT_FALSE(model.Load(dir.File("missing.bin").c_str()));
    EXPECT_EQ(model.objectCount, 0);
    EXPECT_EQ(model.objects, nullptr);
}

// Files the loader must refuse, leaving the model empty.
struct BadFile {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<BadFile> BadMeshFiles() {
    std::vector<uint8_t> good = MeshFile({NumberedObject(0, 3), NumberedObject(1, 6)});
    std::vector<BadFile> bad;
    bad.push_back({"empty file", {}});
    bad.push_back({"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 19)});
    // With two objects the first table ends at 20 + 2 * 24 = 68, one byte after this cut.
    bad.push_back({"table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20 + 47)});
    bad.push_back({"vertex data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    bad.push_back({"a byte too many", longer});
    bad.push_back({"negative object count", Bytes().I32(0).I32(-1).I32(0).I32(0).I32(0).data});
    // The second header word is the object count. This one asks for about 103 GB of records in a
    // 20-byte file.
    bad.push_back({"object count near the 32-bit limit", Bytes().I32(0).I32(0x7fffffff).I32(0).I32(0).I32(0).data});
    Bytes negativeV;
    negativeV.I32(0).I32(1).I32(0).I32(0).I32(0);
    for (int t = 0; t < 2; ++t) negativeV.I32(-3).I32(0).I32(0).I32(0).I32(0).I32(0);
    bad.push_back({"negative vertex count", negativeV.data});
    Bytes notTriangles;
    notTriangles.I32(0).I32(1).I32(0).I32(0).I32(0);
    for (int t = 0; t < 2; ++t) notTriangles.I32(2).I32(0).I32(0).I32(0).I32(0).I32(0);
    // With these 88 bytes the file has exactly the size its counts call for, so the size check
    // cannot be what refuses it.
    for (int i = 0; i < 22; ++i) notTriangles.F32(1.0f);  // 2 vertices x 44 bytes
    bad.push_back({"vertex count not a multiple of 3", notTriangles.data});
    // Counts whose byte sizes overflow 32 bits (and, summed, would wrap a
    // careless 64-bit product): the file is a few hundred bytes.
    Bytes overflow;
    // Both tables carry the same four counts. One count times 44 bytes is about 94 GB, so the
    // arithmetic has to be wider than 32 bits to see that the file is too short.
    overflow.I32(0).I32(4).I32(0).I32(0).I32(0);
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 4; ++i) overflow.I32(0x7ffffffe).I32(0).I32(0).I32(0).I32(0).I32(0);
    bad.push_back({"vertex counts that overflow", overflow.data});
    return bad;
}

TEST(MeshModelFile, DamagedFilesLoadAsEmptyModels) {
    ScratchDir dir;
    for (const BadFile& file : BadMeshFiles()) {
        SCOPED_TRACE(file.name);
        MeshModel model;
        ASSERT_TRUE(model.Load(dir.Write("good.bin", MeshFile({NumberedObject(0, 3)})).c_str()));
        EXPECT_FALSE(model.Load(dir.Write("bad.bin", file.bytes).c_str()));
        EXPECT_EQ(model.objectCount, 0);
        EXPECT_EQ(model.objects, nullptr);
        EXPECT_EQ(model.secondTable, nullptr);
    }
    MeshModel model;
    EXPECT_FALSE(model.Load(nullptr));
    EXPECT_FALSE(model.Load(dir.Path().c_str()));  // a folder, not a file
}

// Checks one frame against its source. Both counts are asserted before they are used as bounds,
// and an empty frame passes once its object count is 0.
void ExpectFrameMatches(const AnimationFrame& got, const AnimFrameData& want) {
    ASSERT_EQ(got.objectCount, int32_t(want.size()));
    for (size_t o = 0; o < want.size(); ++o) {
        const AnimationObject& object = got.objects[o];
        ASSERT_EQ(object.vertexCount, want[o].VertexCount());
        // Positions and normals both hold three floats per vertex, so one flat index covers them.
        for (int k = 0; k < 3 * object.vertexCount; ++k) {
            EXPECT_EQ(object.positions[k], want[o].positions[k]);
            EXPECT_EQ(object.normals[k], want[o].normals[k]);
        }
    }
}

TEST(VertexAnimationFile, SizesFollowTheLayout) {
    EXPECT_EQ(AnimationFile({}).size(), 8u);
    EXPECT_EQ(AnimationFile({{}}).size(), 16u);
    // The header takes 8 bytes, a frame 8, an object 12 and a vertex 24 (six floats). Two frames,
    // three objects and nine vertices make 8 + 16 + 36 + 216 = 276.
    EXPECT_EQ(AnimationFile({{NumberedAnimObject(0, 0, 3)}, {NumberedAnimObject(1, 0, 6), NumberedAnimObject(1, 1, 0)}})
                  .size(),
              8u + 8u * 2u + 12u * 3u + 24u * 9u);
}

TEST(VertexAnimationFile, FramesThatDifferInCountsRoundTrip) {
    ScratchDir dir;
    // Object counts run 2, 0, 1, 3 and vertex counts differ too, so a loader that sized all frames
    // by the first would fail. The last frame opens with an object that has no vertices.
    std::vector<AnimFrameData> frames = {
        {NumberedAnimObject(0, 0, 3), NumberedAnimObject(0, 1, 6)},
        {},
        {NumberedAnimObject(2, 0, 9)},
        {NumberedAnimObject(3, 0, 0), NumberedAnimObject(3, 1, 3), NumberedAnimObject(3, 2, 3)},
    };
    VertexAnimation animation;
    ASSERT_TRUE(animation.Load(dir.Write("a.abin", AnimationFile(frames)).c_str()));
    ASSERT_EQ(animation.frameCount, 4);
    EXPECT_EQ(animation.currentFrame, 0);
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        ExpectFrameMatches(animation.frames[f], frames[f]);
    }
}

std::vector<BadFile> BadAnimationFiles() {
    // 8 + 2 * 8 + 2 * 12 + 9 * 24 = 264 bytes. The frame table ends at 24 and the object records
    // at 48; the cuts below stop one byte before these ends, and the last one drops a single
    // float.
    std::vector<uint8_t> good = AnimationFile({{NumberedAnimObject(0, 0, 3)}, {NumberedAnimObject(1, 0, 6)}});
    std::vector<BadFile> bad;
    bad.push_back({"empty file", {}});
    bad.push_back({"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 7)});
    bad.push_back({"frame table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 8 + 15)});
    bad.push_back({"object records cut short", std::vector<uint8_t>(good.begin(), good.begin() + 8 + 16 + 23)});
    bad.push_back({"normals cut short", std::vector<uint8_t>(good.begin(), good.end() - 4)});
    std::vector<uint8_t> longer = good;
    // 24 zero bytes are one whole vertex, so the data still divides evenly into vertices; it is
    // refused because the total differs from what the counts add up to.
    longer.insert(longer.end(), 24, 0);
    bad.push_back({"a vertex too many", longer});
    bad.push_back({"negative frame count", Bytes().I32(-2).I32(0).data});
    bad.push_back({"frame count near the 32-bit limit", Bytes().I32(0x7fffffff).I32(0).data});
    bad.push_back({"negative object count", Bytes().I32(1).I32(0).I32(-1).I32(0).data});
    bad.push_back({"object count near the limit", Bytes().I32(1).I32(0).I32(0x7fffffff).I32(0).data});
    // As -3 is divisible by 3, the sign has to be checked by itself.
    bad.push_back({"negative vertex count", Bytes().I32(1).I32(0).I32(1).I32(0).I32(-3).I32(0).I32(0).data});
    Bytes notTriangles;
    // Four vertices need 4 * 6 = 24 floats, written below, so the size agrees with the counts and
    // the triangle rule is what refuses the file.
    notTriangles.I32(1).I32(0).I32(1).I32(0).I32(4).I32(0).I32(0);
    for (int i = 0; i < 24; ++i) notTriangles.F32(0.5f);
    bad.push_back({"vertex count not a multiple of 3", notTriangles.data});
    Bytes overflow;
    overflow.I32(3).I32(0);
    // Each count is positive, and the sum of the three, 0x17fffffd0, cut to 32 bits is 0x7fffffd0:
    // still positive, so a sign test on a 32-bit sum would notice nothing.
    for (int f = 0; f < 3; ++f) overflow.I32(0x7ffffff0).I32(0);
    bad.push_back({"object counts that overflow", overflow.data});
    Bytes bigVertices;
    bigVertices.I32(1).I32(0).I32(3).I32(0);
    // The same for vertices: a multiple of 3 that times 24 wraps to -48 in 32 bits. The records
    // are complete, 8 + 8 + 3 * 12 = 52 bytes, so it is the vertex data that is absent.
    for (int o = 0; o < 3; ++o) bigVertices.I32(0x7ffffffe).I32(0).I32(0);
    bad.push_back({"vertex counts that overflow", bigVertices.data});
    return bad;
}

TEST(VertexAnimationFile, DamagedFilesLoadAsEmptyAnimations) {
    ScratchDir dir;
    for (const BadFile& file : BadAnimationFiles()) {
        SCOPED_TRACE(file.name);
        VertexAnimation animation;
        // Gives the failed load a frame to clear; on a fresh object the checks below could pass
        // without any clearing.
        ASSERT_TRUE(animation.Load(dir.Write("good.abin", AnimationFile({{NumberedAnimObject(0, 0, 3)}})).c_str()));
        EXPECT_FALSE(animation.Load(dir.Write("bad.abin", file.bytes).c_str()));
        EXPECT_EQ(animation.frameCount, 0);
        EXPECT_EQ(animation.frames, nullptr);
    }
}

}  // namespace
