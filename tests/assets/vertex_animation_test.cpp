// Round trips of the .abin format through fixture files written byte by
// byte, and the files the loader must turn away.
#include <gtest/gtest.h>

#include "assets/vertex_animation.h"
#include "asset_fixtures.h"

using namespace fixtures;

namespace {

// An ASSERT that fails here ends just this helper, not the test that called it, so the caller's
// loop still goes on to the next frame. Counts are asserted before they bound the loops over the
// arrays. Floats are compared exactly, since loading should not change a stored value.
void ExpectFrameMatches(const AnimationFrame& got, const AnimFrameData& want) {
    ASSERT_EQ(got.objectCount, int32_t(want.size()));
    for (size_t o = 0; o < want.size(); ++o) {
        const AnimationObject& object = got.objects[o];
        ASSERT_EQ(object.vertexCount, want[o].VertexCount());
        for (int k = 0; k < 3 * object.vertexCount; ++k) {
            EXPECT_EQ(object.positions[k], want[o].positions[k]);
            EXPECT_EQ(object.normals[k], want[o].normals[k]);
        }
    }
}

TEST(VertexAnimationFile, SizesFollowTheLayout) {
    EXPECT_EQ(AnimationFile({}).size(), 8u);
    EXPECT_EQ(AnimationFile({{}}).size(), 16u);
    // Two frames, three objects and 3 + 6 + 0 vertices: 8 + 16 + 36 + 216 = 276 bytes. The object
    // without vertices still costs its 12-byte record.
    EXPECT_EQ(AnimationFile({{NumberedAnimObject(0, 0, 3)}, {NumberedAnimObject(1, 0, 6), NumberedAnimObject(1, 1, 0)}})
                  .size(),
              8u + 8u * 2u + 12u * 3u + 24u * 9u);
}

TEST(VertexAnimationFile, FramesThatDifferInCountsRoundTrip) {
    ScratchDir dir;
    // The frame without objects and the object without vertices both stand before other data, so a
    // loader that miscounts either one hands wrong values to what follows.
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

// Files the loader must refuse, leaving the animation empty.
std::vector<BadFile> BadAnimationFiles() {
    // 8 header + 16 frame table + 24 object records + 24 * 9 vertex bytes = 264. The first three
    // cuts below end one byte short of a section's end; the normals lose one float.
    std::vector<uint8_t> good = AnimationFile({{NumberedAnimObject(0, 0, 3)}, {NumberedAnimObject(1, 0, 6)}});
    std::vector<BadFile> bad;
    bad.push_back({"empty file", {}});
    bad.push_back({"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 7)});
    bad.push_back({"frame table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 8 + 15)});
    bad.push_back({"object records cut short", std::vector<uint8_t>(good.begin(), good.begin() + 8 + 16 + 23)});
    bad.push_back({"normals cut short", std::vector<uint8_t>(good.begin(), good.end() - 4)});
    std::vector<uint8_t> longer = good;
    // 24 bytes are exactly one more vertex (six floats), so the surplus is a plausible size and
    // not a stray byte.
    longer.insert(longer.end(), 24, 0);
    bad.push_back({"a vertex too many", longer});
    bad.push_back({"negative frame count", Bytes().I32(-2).I32(0).data});
    bad.push_back({"frame count near the 32-bit limit", Bytes().I32(0x7fffffff).I32(0).data});
    bad.push_back({"negative object count", Bytes().I32(1).I32(0).I32(-1).I32(0).data});
    bad.push_back({"object count near the limit", Bytes().I32(1).I32(0).I32(0x7fffffff).I32(0).data});
    // -3 is a multiple of 3, so the sign alone has to rule it out.
    bad.push_back({"negative vertex count", Bytes().I32(1).I32(0).I32(1).I32(0).I32(-3).I32(0).I32(0).data});
    Bytes notTriangles;
    // Four vertices take 24 floats, all present: the file's length agrees with its count, and only
    // the multiple-of-3 rule can refuse it.
    notTriangles.I32(1).I32(0).I32(1).I32(0).I32(4).I32(0).I32(0);
    for (int i = 0; i < 24; ++i) notTriangles.F32(0.5f);
    bad.push_back({"vertex count not a multiple of 3", notTriangles.data});
    Bytes overflow;
    overflow.I32(3).I32(0);
    // Each count fits in an int32_t, but the three together do not.
    for (int f = 0; f < 3; ++f) overflow.I32(0x7ffffff0).I32(0);
    bad.push_back({"object counts that overflow", overflow.data});
    Bytes bigVertices;
    bigVertices.I32(1).I32(0).I32(3).I32(0);
    // 0x7ffffffe is divisible by 3, so each record passes that rule and the trouble shows only in
    // the sum.
    for (int o = 0; o < 3; ++o) bigVertices.I32(0x7ffffffe).I32(0).I32(0);
    bad.push_back({"vertex counts that overflow", bigVertices.data});
    return bad;
}

TEST(VertexAnimationFile, DamagedFilesLoadAsEmptyAnimations) {
    ScratchDir dir;
    for (const BadFile& file : BadAnimationFiles()) {
        SCOPED_TRACE(file.name);
        VertexAnimation animation;
        // A good file goes in first, so the checks below prove that a failed Load drops the frames
        // already held, not merely that a new animation starts empty.
        ASSERT_TRUE(animation.Load(dir.Write("good.abin", AnimationFile({{NumberedAnimObject(0, 0, 3)}})).c_str()));
        EXPECT_FALSE(animation.Load(dir.Write("bad.abin", file.bytes).c_str()));
        EXPECT_EQ(animation.frameCount, 0);
        EXPECT_EQ(animation.frames, nullptr);
    }
}

}  // namespace
