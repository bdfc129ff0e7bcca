// Round trips of the .bin format through fixture files written byte by byte,
// and the files the loader must turn away.
#include <gtest/gtest.h>

#include "assets/mesh_model.h"
#include "asset_fixtures.h"

using namespace fixtures;

namespace {

// The count is asserted first because it bounds the loops below; a mismatch leaves this helper but
// not the calling test. Floats are compared exactly, since loading must not change them.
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
    // An object costs 48 bytes, a 24-byte record in each of two tables, and a vertex 44: eleven
    // floats, for position, normal, extra (three each) and texture coordinates (two). Here that is
    // 20 + 48 + 132 = 200.
    EXPECT_EQ(MeshFile({NumberedObject(0, 3)}).size(), 20u + 48u + 44u * 3u);
    EXPECT_EQ(MeshFile({NumberedObject(0, 6), NumberedObject(1, 0), NumberedObject(2, 3)}).size(),
              20u + 48u * 3u + 44u * 9u);
}

TEST(MeshModelFile, RoundTripKeepsEveryObjectAndWord) {
    ScratchDir dir;
    // The object without vertices sits in the middle, so the last one matches only if an empty
    // object takes up no vertex data.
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
    // A header with an object count of 0 is a valid model, unlike the file of zero bytes in
    // BadMeshFiles.
    EXPECT_TRUE(model.Load(dir.Write("empty.bin", MeshFile({})).c_str()));
    EXPECT_EQ(model.objectCount, 0);
}

TEST(MeshModelFile, ReloadReplacesTheModelAndAFailedLoadEmptiesIt) {
    ScratchDir dir;
    MeshModel model;
    ASSERT_TRUE(model.Load(dir.Write("a.bin", MeshFile({NumberedObject(0, 3)})).c_str()));
    ASSERT_TRUE(model.Load(dir.Write("b.bin", MeshFile({NumberedObject(4, 6), NumberedObject(5, 3)})).c_str()));
    ASSERT_EQ(model.objectCount, 2);
    ExpectObjectMatches(model.objects[1], NumberedObject(5, 3));
    EXPECT_FALSE(model.Load(dir.File("missing.bin").c_str()));
    EXPECT_EQ(model.objectCount, 0);
    EXPECT_EQ(model.objects, nullptr);
}

// Files the loader must refuse, leaving the model empty.
std::vector<BadFile> BadMeshFiles() {
    // 20 + 2 * 48 + 9 * 44 = 512 bytes. The cuts below each end one byte short of a boundary: the
    // header at 20, the first table at 68, the vertex data at 512.
    std::vector<uint8_t> good = MeshFile({NumberedObject(0, 3), NumberedObject(1, 6)});
    std::vector<BadFile> bad;
    bad.push_back({"empty file", {}});
    bad.push_back({"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 19)});
    bad.push_back({"table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20 + 47)});
    bad.push_back({"vertex data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // Size must match the counts exactly, so 513 bytes are refused like 511.
    bad.push_back({"a byte too many", longer});
    bad.push_back({"negative object count", Bytes().I32(0).I32(-1).I32(0).I32(0).I32(0).data});
    // In 32 bits 0x7fffffff * 48 wraps to -48, so a size worked out that way would not show how
    // far the count exceeds this 20-byte file.
    bad.push_back({"object count near the 32-bit limit", Bytes().I32(0).I32(0x7fffffff).I32(0).I32(0).I32(0).data});
    Bytes negativeV;
    negativeV.I32(0).I32(1).I32(0).I32(0).I32(0);
    // -3 is a multiple of 3, so the triangle rule alone would let it pass.
    for (int t = 0; t < 2; ++t) negativeV.I32(-3).I32(0).I32(0).I32(0).I32(0).I32(0);
    bad.push_back({"negative vertex count", negativeV.data});
    Bytes notTriangles;
    notTriangles.I32(0).I32(1).I32(0).I32(0).I32(0);
    for (int t = 0; t < 2; ++t) notTriangles.I32(2).I32(0).I32(0).I32(0).I32(0).I32(0);
    // The data fills the size that the counts ask for, leaving the triangle rule as the reason to
    // refuse.
    for (int i = 0; i < 22; ++i) notTriangles.F32(1.0f);  // 2 vertices x 44 bytes
    bad.push_back({"vertex count not a multiple of 3", notTriangles.data});
    // Counts whose byte sizes overflow 32 bits (and, summed, would wrap a
    // careless 64-bit product): the file is a few hundred bytes.
    Bytes overflow;
    // 0x7ffffffe is positive and a multiple of 3, so it passes both of those rules. Times 44 it
    // wraps to -88 in 32 bits; the file itself has 20 + 2 * 4 * 24 = 212 bytes.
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
        // A good load comes first, so the checks below prove that the failed one cleared real
        // data.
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

}  // namespace
