// What the loaders and drawing operations hand to GL, through the recording
// stand-in: emission order, colours, the Play clamp, the font's lists, clamps
// and y test, and the texture state each loader leaves behind. Models and
// animations draw through display lists and vertex arrays, which the
// recorder replays as the immediate-mode calls they stand for; the same
// tests run on the immediate path (ZELVANE_IMMEDIATE=1) where it differs.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "asset_fixtures.h"
#include "assets/bitmap_font.h"
#include "assets/content_shelf.h"
#include "timeline/content_files.h"
#include "assets/draw_path.h"
#include "assets/mesh_model.h"
#include "assets/vertex_animation.h"
#include "platform/message_box.h"
#include "window/display.h"
#include "window/texture_upload.h"
#include "support/gl_recorder.h"

using namespace fixtures;

namespace {

using CallList = std::vector<std::pair<std::string, std::vector<double>>>;

// The recorded calls from `first` on, as (name, arguments).
CallList CallsFrom(size_t first = 0) {
    CallList out;
    // Copies the name and arguments out of the log, so the result stays valid after a later Reset
    // or ClearLog. The origin of each call (its via field) is left out on purpose: one expected
    // list then fits both drawing paths, and Via checks the origin separately.
    for (size_t i = first; i < glrec::Calls().size(); ++i) out.push_back({glrec::Calls()[i].name, glrec::Calls()[i].args});
    return out;
}

// These values mirror the arguments 1, 2, 3, 45, 4, 5, 6, 0, 1, 0, so a test that compares against
// Placed has to draw with exactly those. The list ends with an open glBegin, which Placed closes.
const CallList kPlacement = {
    {"glPushMatrix", {}},
    {"glTranslatef", {1, 2, 3}},
    {"glRotatef", {45, 0, 1, 0}},
    {"glScalef", {4, 5, 6}},
    {"glBegin", {GL_TRIANGLES}},
};

// Wraps the vertex calls in one glBegin/glEnd pair, whatever the number of objects. glPopMatrix
// must stay the last entry, because the tint test inserts a call just before it.
CallList Placed(const CallList& inside) {
    CallList all = kPlacement;
    all.insert(all.end(), inside.begin(), inside.end());
    all.push_back({"glEnd", {}});
    all.push_back({"glPopMatrix", {}});
    return all;
}

// Appends what vertex k of one object should emit. Texture coordinates come in pairs and the rest
// in threes, so k = 4 reads texCoords[8..9] and positions[12..14]. The floats widen to double
// without loss, which is why the tests can compare for equality.
void AppendMeshVertex(CallList& calls, const MeshObjectData& o, int k) {
    calls.push_back({"glTexCoord2f", {o.texCoords[2 * k], o.texCoords[2 * k + 1]}});
    calls.push_back({"glNormal3f", {o.normals[3 * k], o.normals[3 * k + 1], o.normals[3 * k + 2]}});
    calls.push_back({"glVertex3f", {o.positions[3 * k], o.positions[3 * k + 1], o.positions[3 * k + 2]}});
}

// Runs a test body on the compiled path and then on the immediate one.
class BothPaths : public ::testing::TestWithParam<bool> {
protected:
    // The switch is set before the test body, so loading as well as drawing runs under the chosen
    // path.
    void SetUp() override { SetDrawImmediate(GetParam()); }
    // The setting lives outside the fixture and would carry over into later tests. The plain
    // MeshDrawCalls tests expect the compiled path, so it goes back to that here.
    void TearDown() override { SetDrawImmediate(false); }
};
// The lambda supplies the last part of each test name, so a failure reads Compiled or Immediate
// instead of /0 or /1.
INSTANTIATE_TEST_SUITE_P(DrawPath, BothPaths, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Immediate" : "Compiled"; });

// Where the calls between glBegin and glEnd came from: a display list, an
// array draw or the immediate loop ("").
std::string Via(const std::string& name) {
    // Next gives an index past the end of the log when the call is absent. The bracketed text
    // returned then differs from every real origin and names the absent call in the failure
    // message.
    size_t i = glrec::Next(name);
    return i < glrec::Calls().size() ? glrec::Calls()[i].via : "(no " + name + ")";
}

TEST_P(BothPaths, EveryVertexAsTexCoordNormalPositionInOneList) {
    ScratchDir dir;
    // The middle object has no vertices and must leave no trace. The other two give 6 + 3 = 9
    // vertices, so 27 calls are expected between a single glBegin and glEnd.
    const std::vector<MeshObjectData> objects = {NumberedObject(0, 6), NumberedObject(1, 0), NumberedObject(2, 3)};
    MeshModel model;
    ASSERT_TRUE(model.Load(dir.Write("m.bin", MeshFile(objects)).c_str()));
    // The model is already loaded here, so the compiled path relies on its display list outliving
    // Reset.
    glrec::Reset();
    // An unusual colour, so that any colour call made by Draw would show in the check below.
    // ClearLog then drops this call from the log but keeps the current colour.
    glColor3f(0.2f, 0.3f, 0.4f);
    glrec::ClearLog();
    model.Draw(1, 2, 3, 45, 4, 5, 6, 0, 1, 0);
    CallList inside;
    for (const MeshObjectData& o : objects)
        for (int k = 0; k < o.VertexCount(); ++k) AppendMeshVertex(inside, o, k);
    EXPECT_EQ(CallsFrom(), Placed(inside)) << glrec::Dump();
    EXPECT_EQ(glrec::Current().color, (std::array<float, 4>{0.2f, 0.3f, 0.4f, 1.0f})) << "Draw sets no colour";
    // rfind with position 0 can match only at the very start, which makes this a starts-with test.
    // On the compiled path the origin has to begin with glCallList and a space.
    EXPECT_EQ(Via("glVertex3f").rfind(GetParam() ? "" : "glCallList ", 0), 0u) << "the triangles compiled at load";
}

TEST(MeshDrawCalls, LoadCompilesTheTrianglesOnceAndLoadAgainReplacesThem) {
    ScratchDir dir;
    const std::string first = dir.Write("a.bin", MeshFile({NumberedObject(0, 3)}));
    const std::string second = dir.Write("b.bin", MeshFile({NumberedObject(5, 6)}));
    glrec::Reset();
    {
        MeshModel model;
        ASSERT_TRUE(model.Load(first.c_str()));
        ASSERT_EQ(glrec::Count("glNewList"), 1u);
        // The first argument of glNewList is the list's name. It is kept so the test can ask after
        // the reload whether that very list is gone.
        const GLuint list = GLuint(glrec::Calls()[glrec::Next("glNewList")].args[0]);
        EXPECT_TRUE(glIsList(list));
        EXPECT_TRUE(glrec::Primitives().empty()) << "compiling draws nothing";
        // Drawing several times shows that the list is reused: each round must give one triangle
        // batch without a new glNewList.
        for (int i = 0; i < 3; ++i) {
            glrec::ClearLog();
            model.Draw(0, 0, 0, 0, 1, 1, 1, 0, 0, 0);
            EXPECT_EQ(glrec::Count("glNewList"), 0u) << "drawing compiles nothing";
            ASSERT_EQ(glrec::PrimitivesOf(GL_TRIANGLES).size(), 1u);
        }
        // A reload (the authoring tools call Load again) drops the old list
        // and compiles the new triangles.
        glrec::ClearLog();
        ASSERT_TRUE(model.Load(second.c_str()));
        EXPECT_EQ(glrec::Count("glDeleteLists"), 1u);
        // This also proves that the new triangles sit under a different name, since a list
        // recompiled under the old name would still count as a list.
        EXPECT_FALSE(glIsList(list));
        glrec::ClearLog();
        model.Draw(0, 0, 0, 0, 1, 1, 1, 0, 0, 0);
        auto triangles = glrec::PrimitivesOf(GL_TRIANGLES);
        ASSERT_EQ(triangles.size(), 1u);
        // The vertex count tells the files apart: 3 in the first, 6 in the second.
        EXPECT_EQ(triangles[0]->vertices.size(), 6u);
        // A reload that fails leaves no list behind and draws nothing.
        glrec::ClearLog();
        // A failed load does not keep the previous model. The old list is deleted and none is
        // made, so the next draw has no vertices.
        EXPECT_FALSE(model.Load(dir.File("gone.bin").c_str()));
        EXPECT_EQ(glrec::Count("glDeleteLists"), 1u);
        EXPECT_EQ(glrec::Count("glNewList"), 0u);
        glrec::ClearLog();
        model.Draw(0, 0, 0, 0, 1, 1, 1, 0, 0, 0);
        // Indexing [0] works because a model without triangles still emits an empty glBegin/glEnd
        // pair, which the recorder reports as a primitive with no vertices.
        EXPECT_TRUE(glrec::PrimitivesOf(GL_TRIANGLES)[0]->vertices.empty());
        // Loads once more so that the destructor has a list to release. The log is cleared right
        // after, so the count below sees just what happens at the end of the scope.
        ASSERT_TRUE(model.Load(first.c_str()));
        glrec::ClearLog();
    }
    EXPECT_EQ(glrec::Count("glDeleteLists"), 1u) << "the destructor releases the list";
}

// A model loaded on the side and swapped in (a reload while the show runs)
// draws its own compiled triangles; the old list leaves with the other one.
TEST(MeshDrawCalls, ASwappedInModelDrawsItsOwnList) {
    ScratchDir dir;
    glrec::Reset();
    MeshModel live;
    ASSERT_TRUE(live.Load(dir.Write("a.bin", MeshFile({NumberedObject(0, 3)})).c_str()));
    {
        MeshModel fresh;
        ASSERT_TRUE(fresh.Load(dir.Write("b.bin", MeshFile({NumberedObject(5, 6)})).c_str()));
        // Swap has to exchange the list handle together with the vertex data. If the handle stayed
        // behind, the destructor of fresh would delete the list that live draws from.
        live.Swap(fresh);
        // Clearing as the last statement of the scope means the single glDeleteLists counted next
        // can come only from the destructor of fresh, which now holds the list of the first file.
        glrec::ClearLog();
    }
    EXPECT_EQ(glrec::Count("glDeleteLists"), 1u) << "the old list goes with the other model";
    glrec::ClearLog();
    live.Draw(0, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    const auto triangles = glrec::PrimitivesOf(GL_TRIANGLES);
    ASSERT_EQ(triangles.size(), 1u);
    // Six vertices means the second file is drawn; the first one had three.
    EXPECT_EQ(triangles[0]->vertices.size(), 6u);
    EXPECT_EQ(Via("glVertex3f").rfind("glCallList ", 0), 0u);
}

TEST_P(BothPaths, EmptyAndFailedModelsStillPushAndPop) {
    ScratchDir dir;
    MeshModel empty;
    // A file with no objects is a successful load, unlike the missing file below, yet both must
    // draw the same empty placement.
    ASSERT_TRUE(empty.Load(dir.Write("e.bin", MeshFile({})).c_str()));
    MeshModel failed;
    EXPECT_FALSE(failed.Load(dir.File("missing.bin").c_str()));
    for (const MeshModel* model : {&empty, &failed}) {
        glrec::Reset();
        model->Draw(1, 2, 3, 45, 4, 5, 6, 0, 1, 0);
        EXPECT_EQ(CallsFrom(), Placed({}));
        glrec::Reset();
        // With nothing to tint there must be no colour call either: the expected list has no
        // glColor3f, not even the closing white.
        model->DrawTinted(0.0f, 1, 2, 3, 45, 4, 5, 6, 0, 1, 0);
        EXPECT_EQ(CallsFrom(), Placed({}));
    }
}

TEST_P(BothPaths, TintedColoursAtPhaseZeroAndPi) {
    ScratchDir dir;
    const std::vector<MeshObjectData> objects = {NumberedObject(0, 6), NumberedObject(1, 3)};
    MeshModel model;
    ASSERT_TRUE(model.Load(dir.Write("m.bin", MeshFile(objects)).c_str()));
    // One colour for each corner of a triangle, at two phases. The entries are floats because the
    // comparison is exact: 0.4f widened to double is not the double 0.4.
    const struct {
        float phase;
        std::array<float, 3> corners[3];
    } cases[] = {
        {0.0f, {{1.0f, 0.4f, 1.0f}, {1.0f, 0.3f, 0.3f}, {0.3f, 1.0f, 1.0f}}},
        {3.14159265f, {{0.4f, 0.4f, 0.4f}, {0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        glrec::Reset();
        glColor3f(0.5f, 0.5f, 0.5f);
        glrec::ClearLog();
        model.DrawTinted(c.phase, 1, 2, 3, 45, 4, 5, 6, 0, 1, 0);
        CallList inside;
        for (const MeshObjectData& o : objects) {
            for (int k = 0; k < o.VertexCount(); ++k) {
                // The corner follows from the vertex index within its object, so k = 4 takes the
                // colour of corner 1.
                const auto& rgb = c.corners[k % 3];
                inside.push_back({"glColor3f", {rgb[0], rgb[1], rgb[2]}});
                AppendMeshVertex(inside, o, k);
            }
            // The immediate loop sets white after each object; one array
            // draw over all objects sets it once after glEnd. Either way the
            // triangles are the same and the colour ends white.
            if (GetParam()) inside.push_back({"glColor3f", {1, 1, 1}});
        }
        CallList want = Placed(inside);
        // The last entry of want is glPopMatrix, so inserting at end() - 1 puts the white call
        // between glEnd and glPopMatrix.
        if (!GetParam()) want.insert(want.end() - 1, {"glColor3f", {1, 1, 1}});
        EXPECT_EQ(CallsFrom(), want) << glrec::Dump();
        EXPECT_EQ(glrec::Current().color, (std::array<float, 4>{1, 1, 1, 1}));
        // The colours depend on the phase passed at draw time, so a list compiled at load could
        // not hold them. The compiled path uses an array draw here instead.
        EXPECT_EQ(Via("glVertex3f"), GetParam() ? "" : "glDrawArrays");
    }
}

// Fixture that makes the drawn frame readable from the recorded geometry: LoadFrames gives every
// frame a distinct x position, and DrawnFrame turns the position of the first vertex back into a
// frame number. Call glrec::Reset between the two, so the log holds one draw at most.
class AnimationDrawCalls : public ::testing::Test {
protected:
    // F frames of one triangle each; frame f's first position x is f * 10000.
    void LoadFrames(int f) {
        std::vector<AnimFrameData> frames;
        for (int i = 0; i < f; ++i) frames.push_back({NumberedAnimObject(i, 0, 3)});
        // The clamp test calls this repeatedly on the same object, so each Load must replace the
        // frames of the one before. The ASSERT lines leave just this helper, not the calling test.
        ASSERT_TRUE(animation.Load(dir.Write("a.abin", AnimationFile(frames)).c_str()));
        ASSERT_EQ(animation.frameCount, f);
    }
    // The frame the last draw showed, or -1 for no draw at all.
    int DrawnFrame() {
        auto triangles = glrec::PrimitivesOf(GL_TRIANGLES);
        if (triangles.empty()) {
            // No triangles is accepted as "no draw" only if the log is completely empty; a lone
            // push and pop would fail here.
            EXPECT_TRUE(glrec::Calls().empty()) << glrec::Dump();
            return -1;
        }
        EXPECT_EQ(triangles.size(), 1u);
        // Undoes the numbering of the test data: x = 30000 gives frame 3. Rounding absorbs small
        // offsets within a frame.
        return int(std::lround(triangles[0]->vertices[0].position[0] / 10000.0f));
    }
    ScratchDir dir;
    VertexAnimation animation;
};

// The parameter comes from WithParamInterface because AnimationDrawCalls already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class AnimationBothPaths : public AnimationDrawCalls, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { SetDrawImmediate(GetParam()); }
    void TearDown() override { SetDrawImmediate(false); }
};
INSTANTIATE_TEST_SUITE_P(DrawPath, AnimationBothPaths, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Immediate" : "Compiled"; });

TEST_P(AnimationBothPaths, FrameEmitsNormalThenPosition) {
    // Three frames with one, no and two objects. Frame 2 must join its 3 + 6 vertices in one
    // glBegin/glEnd pair, and frame 1 covers the empty case.
    std::vector<AnimFrameData> frames = {{NumberedAnimObject(0, 0, 3)}, {}, {NumberedAnimObject(2, 0, 3), NumberedAnimObject(2, 1, 6)}};
    ASSERT_TRUE(animation.Load(dir.Write("a.abin", AnimationFile(frames)).c_str()));
    glrec::Reset();
    animation.DrawFrame(2, 1, 2, 3, 45, 4, 5, 6, 0, 1, 0);
    CallList inside;
    for (const AnimObjectData& o : frames[2]) {
        for (int k = 0; k < o.VertexCount(); ++k) {
            inside.push_back({"glNormal3f", {o.normals[3 * k], o.normals[3 * k + 1], o.normals[3 * k + 2]}});
            inside.push_back({"glVertex3f", {o.positions[3 * k], o.positions[3 * k + 1], o.positions[3 * k + 2]}});
        }
    }
    EXPECT_EQ(CallsFrom(), Placed(inside)) << glrec::Dump();
    EXPECT_EQ(Via("glVertex3f"), GetParam() ? "" : "glDrawArrays") << "straight from the loaded frame";
    glrec::Reset();
    animation.DrawFrame(1, 1, 2, 3, 45, 4, 5, 6, 0, 1, 0);
    EXPECT_EQ(CallsFrom(), Placed({})) << "a frame with no objects";
    // An index outside the frames makes no GL call at all, unlike a valid frame without objects,
    // which still pushes, begins and pops. The value 3 equals the frame count, the first index
    // past the end.
    for (int outside : {-1, 3, 1 << 30}) {
        glrec::Reset();
        animation.DrawFrame(outside, 1, 2, 3, 45, 4, 5, 6, 0, 1, 0);
        EXPECT_TRUE(glrec::Calls().empty()) << outside;
    }
}

TEST_F(AnimationDrawCalls, PlayClampsToTheFrameBeforeTheLast) {
    // The expected frame is the request raised to at least 0 and then lowered to at most F - 2.
    // With F = 10, a request of 9 gives 8. The upper limit wins: with F = 1 it is -1, so even a
    // request of 0 stores -1 and draws nothing.
    const struct {
        int frames, requested, current, drawn;
    } table[] = {
        {10, -5, 0, 0}, {10, 0, 0, 0}, {10, 3, 3, 3}, {10, 8, 8, 8}, {10, 9, 8, 8}, {10, 12, 8, 8},
        {2, -1, 0, 0},  {2, 1, 0, 0},  {2, 5, 0, 0},  {1, 0, -1, -1}, {1, 4, -1, -1},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << "F " << row.frames << ", k " << row.requested);
        LoadFrames(row.frames);
        glrec::Reset();
        animation.Play(row.requested, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1);
        EXPECT_EQ(animation.currentFrame, row.current);
        EXPECT_EQ(DrawnFrame(), row.drawn);
    }
    VertexAnimation empty;
    glrec::Reset();
    empty.Play(3, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1);
    // The same rule with no frames: the limit is 0 - 2 = -2, and that negative value is stored
    // although nothing is drawn.
    EXPECT_EQ(empty.currentFrame, -2);
    EXPECT_TRUE(glrec::Calls().empty());
}

TEST_F(AnimationDrawCalls, LastFrameDrawsThroughDrawFrame) {
    LoadFrames(10);
    glrec::Reset();
    // Frame 9 of 10 is out of reach for Play, which stops at 8; DrawFrame takes the index as it
    // is.
    animation.DrawFrame(9, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1);
    EXPECT_EQ(DrawnFrame(), 9);
}

TEST(FontCalls, BuildCompilesOneQuadPerCodeThenMovesNineUnits) {
    glrec::Reset();
    BitmapFont font;
    font.Build(768);
    EXPECT_EQ(font.screenHeight, 768);
    ASSERT_EQ(glrec::Count("glNewList"), 256u);
    // Samples the first and last code and two between them. Code 0x41 is column 1, row 4 of the 16
    // x 16 grid, giving s0 = 0.0625 and tTop = 0.75.
    for (int k : {0, 0x41, 0x9f, 255}) {
        SCOPED_TRACE(k);
        // Takes the k-th glNewList in the log as the one for code k, so the lists must be compiled
        // in code order.
        const size_t start = glrec::Find("glNewList")[size_t(k)];
        // Rows count down from the top of the texture, where t is 1. Every value is a multiple of
        // 1/16 and exact in binary, so comparing for equality works.
        const double s0 = (k % 16) * 0.0625, tTop = 1.0 - (k / 16) * 0.0625;
        const CallList want = {
            {"glNewList", {double(font.listBase + GLuint(k)), GL_COMPILE}},
            {"glBegin", {GL_QUADS}},
            {"glTexCoord2f", {s0, tTop - 0.0625}}, {"glVertex2i", {0, 0}},
            {"glTexCoord2f", {s0 + 0.0625, tTop - 0.0625}}, {"glVertex2i", {16, 0}},
            {"glTexCoord2f", {s0 + 0.0625, tTop}}, {"glVertex2i", {16, 16}},
            {"glTexCoord2f", {s0, tTop}}, {"glVertex2i", {0, 16}},
            {"glEnd", {}},
            {"glTranslated", {9, 0, 0}},
            {"glEndList", {}},
        };
        CallList got = CallsFrom(start);
        // The log continues with the lists that follow, so it is cut to the length of one. If it
        // were too short, resize would pad it with empty entries and the comparison would fail.
        got.resize(want.size());
        EXPECT_EQ(got, want);
    }
}

class FontPrint : public ::testing::Test {
protected:
    void SetUp() override {
        glrec::Reset();
        // The height given here is what Print subtracts y from, so the y values expected in these
        // tests are 768 - y.
        font.Build(768);
        // A recognisable texture number for the bind check. The second font texture is not set
        // here, and the test with selector 7 expects it to be 0.
        font.fontTexture = 42;
        glrec::ClearLog();
    }
    // The scale Print chose, or nothing when it drew nothing.
    std::vector<double> Scale() {
        size_t i = glrec::Next("glScalef");
        return i < glrec::Calls().size() ? glrec::Calls()[i].args : std::vector<double>{};
    }
    std::vector<double> ListCodes() {
        size_t i = glrec::Next("glCallLists");
        if (i >= glrec::Calls().size()) return {};
        // The recorder stores the count and the type first, then one entry per character code, so
        // the codes start at index 2. No call and a call with no characters both come back empty.
        std::vector<double> args = glrec::Calls()[i].args;
        return std::vector<double>(args.begin() + 2, args.end());
    }
    BitmapFont font;
};

TEST_F(FontPrint, DrawsWhiteBlendedTextAtTheTurnedY) {
    font.Print(0, 11, 30.0f, 767.0f, 3, 0.0f, "Ab");
    // The y passed in counts from the top: 768 - 767 = 1. Blending by source colour makes black
    // texels leave the picture unchanged. With the list base set, the byte 'A' (65) calls list
    // listBase + 65.
    const CallList want = {
        {"glBindTexture", {GL_TEXTURE_2D, 42}},
        {"glColor4ub", {255, 255, 255, 255}},
        {"glEnable", {GL_BLEND}},
        {"glBlendFunc", {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR}},
        {"glPolygonMode", {GL_FRONT_AND_BACK, GL_FILL}},
        {"glPushMatrix", {}},
        {"glLoadIdentity", {}},
        {"glTranslatef", {30, 1, 0}},
        {"glScalef", {1, 1, 1}},
        {"glListBase", {double(font.listBase)}},
        {"glCallLists", {2, GL_UNSIGNED_BYTE, 'A', 'b'}},
        {"glPopMatrix", {}},
        {"glDisable", {GL_BLEND}},
    };
    EXPECT_EQ(CallsFrom(), want) << glrec::Dump();
}

TEST_F(FontPrint, NothingAtOrBelowTheBottomEdgeOrForNoText) {
    // 768 - 768 = 0 is already too low, while 767 in the test above still draws at 1. NaN fails
    // every ordered comparison, so Print must ask whether the turned y is above 0, not whether it
    // is at or below it.
    font.Print(0, 11, 30.0f, 768.0f, 3, 0.0f, "Ab");
    font.Print(0, 11, 30.0f, 1000.0f, 3, 0.0f, "Ab");
    font.Print(0, 11, 30.0f, std::nanf(""), 3, 0.0f, "Ab");
    EXPECT_TRUE(glrec::Calls().empty()) << glrec::Dump();
    font.Print(0, 11, 30.0f, 10.0f, 3, 0.0f, nullptr);
    EXPECT_EQ(glrec::Count("glCallLists"), 0u);
    font.Print(0, 11, 30.0f, 10.0f, 3, 0.0f, "");
    EXPECT_EQ(ListCodes(), std::vector<double>{});
}

TEST_F(FontPrint, StylesAndSizeClamps) {
    // Style 0 holds the scale between limits: 2.0 ends at 1.7 and -1.0 at 0.4. In style 1 a larger
    // size gives smaller text. Style 4 leaves x at 1 and scales the other two axes. Styles 2 and 3
    // ignore the size.
    const struct {
        int style;
        float size;
        std::vector<double> scale;
    } table[] = {
        {0, 2.0f, {1.7f, 1.7f, 1.7f}},  {0, -1.0f, {0.4f, 0.4f, 0.4f}}, {0, 0.5f, {1.4f, 1.4f, 1.4f}},
        {1, 0.0f, {1.8f, 1.8f, 1.8f}},  {1, 0.9f, {1.0f, 1.0f, 1.0f}},  {1, -0.7f, {2.3f, 2.3f, 2.3f}},
        {4, 0.0f, {1.0f, 0.5f, 0.5f}},  {4, 5.0f, {1.0f, 1.3f, 1.3f}},  {3, 0.7f, {1, 1, 1}},
        {2, -3.0f, {1, 1, 1}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << "style " << row.style << ", size " << row.size);
        glrec::ClearLog();
        font.Print(0, 11, 0.0f, 100.0f, row.style, row.size, "x");
        const std::vector<double> scale = Scale();
        ASSERT_EQ(scale.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(scale[size_t(i)], row.scale[size_t(i)], 1e-6);
    }
}

TEST_F(FontPrint, SetOneBlanksThreeCharactersAndStartsThreeStepsLeft) {
    font.Print(1, 11, 100.0f, 68.0f, 3, 0.0f, "abcde");
    EXPECT_EQ(ListCodes(), (std::vector<double>{' ', ' ', ' ', 'd', 'e'}));
    // Three steps of nine units to the left: 100 - 27 = 73. The three blanks advance by the same
    // 27, so 'd' lands exactly at the requested x of 100. The y is 768 - 68 = 700.
    EXPECT_EQ(glrec::Calls()[glrec::Next("glTranslatef")].args, (std::vector<double>{73, 700, 0}));
}

TEST_F(FontPrint, LongTextsPrintTheirFirst123Characters) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += char('a' + i % 26);
    font.Print(0, 11, 0.0f, 100.0f, 3, 0.0f, text.c_str());
    std::vector<double> codes = ListCodes();
    // Text past the limit is dropped without an error, and the part before it must arrive
    // unchanged.
    ASSERT_EQ(codes.size(), 123u);
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], double(uint8_t(text[i])));
}

TEST_F(FontPrint, HighCodesAreUnsignedAndOtherSelectorsBindTheSecondTexture) {
    font.Print(0, 7, 0.0f, 100.0f, 3, 0.0f, "\xfe\x80");
    // The texture bind is the first call Print makes, hence index 0.
    EXPECT_EQ(glrec::Calls()[0].args, (std::vector<double>{GL_TEXTURE_2D, 0}));
    // Read as signed characters these bytes would be -2 and -128 and would select lists below the
    // font's base.
    EXPECT_EQ(ListCodes(), (std::vector<double>{254, 128}));
}

// Texture loaders, state they leave and what a failure leaves alone.
class TextureCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink receives a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        platform::SetMessageSink(&TextureCalls::Take, this);
        glrec::Reset();
    }
    void TearDown() override { platform::SetMessageSink(nullptr, nullptr); }
    static void Take(void* user, const char* title, const char* text) {
        auto* self = static_cast<TextureCalls*>(user);
        // An empty title marks a line meant for stderr alone; any other title means a message box.
        if (*title) self->messages.push_back(text);  // boxes
        else self->lines.push_back(text);            // lines on stderr only
    }
    // A 5 x 2 24-bit BMP.
    std::string WriteBmp() {
        Bytes b;
        // Five pixels of three bytes make 15, padded to 16 because BMP rows end on a four-byte
        // boundary. The pixels start at 54, after headers of 14 and 40 bytes.
        const int rowBytes = 16;
        b.U8('B').U8('M').I32(54 + 2 * rowBytes).I32(0).I32(54);
        b.I32(40).I32(5).I32(2).U16(1).U16(24).I32(0).I32(2 * rowBytes).I32(0).I32(0).I32(0).I32(0);
        for (int i = 0; i < 2 * rowBytes; ++i) b.U8(uint8_t(i));
        return dir.Write("p.bmp", b.data);
    }
    // A load, its result said as the shell says it.
    platform::Result Load(const content::File& file, GLuint* texture) {
        // The shelf just returns its result; Report is what passes a failure on to the sink. Tests
        // that need to see the two steps apart call shelf.Load directly.
        platform::Result loaded = shelf.Load(file, texture);
        platform::Report(loaded);
        return loaded;
    }
    ScratchDir dir;
    Display window;
    ContentShelf shelf;  // the one way pictures reach GL
    std::vector<std::string> messages;  // boxes
    std::vector<std::string> lines;
};

TEST_F(TextureCalls, BmpUploadsOneLevelAtItsOwnSize) {
    GLuint texture = 0;
    // The temporary string from WriteBmp lives until the end of this full expression, so the
    // pointer in the File stays valid during the load.
    EXPECT_TRUE(Load(content::File{WriteBmp().c_str(), content::Kind::BmpPicture}, &texture));
    EXPECT_EQ(texture, 1u);
    // Rows of 5 x 3 = 15 bytes are packed tightly, so the unpack alignment must be 1; with GL's
    // default of 4 each row would be read as 16 bytes. The minifying filter must also be set,
    // because the default one expects mipmaps and this texture has a single level.
    const CallList want = {
        {"glGenTextures", {1}},
        {"glPixelStorei", {GL_UNPACK_ALIGNMENT, 1}},
        {"glBindTexture", {GL_TEXTURE_2D, 1}},
        {"glTexImage2D", {GL_TEXTURE_2D, 0, 3, 5, 2, 0, GL_RGB, GL_UNSIGNED_BYTE}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}},
    };
    EXPECT_EQ(CallsFrom(), want);
    EXPECT_TRUE(messages.empty());
}

TEST_F(TextureCalls, MissingBmpShowsOneMessageAndLeavesTheVariable) {
    // A marker value: it must still be 77 after the failure, so the caller keeps whatever texture
    // it had.
    GLuint texture = 77;
    const platform::Result missing = shelf.Load(content::File{dir.File("gone.bmp").c_str(), content::Kind::BmpPicture}, &texture);
    EXPECT_TRUE(messages.empty() && lines.empty()) << "the shelf tells its caller, who says it";
    platform::Report(missing);
    EXPECT_FALSE(missing);
    EXPECT_EQ(texture, 77u);
    // Not even glGenTextures may appear, so the file has to be decoded before a texture name is
    // requested.
    EXPECT_TRUE(glrec::Calls().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Failed to open DIB file " + dir.File("gone.bmp") + ".\n");
}

TEST_F(TextureCalls, JpegBuildsMipmapsWithTrilinearFilteringAndModulate) {
    if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_EQ(std::system(("convert -size 12x5 xc:orange '" + dir.File("j.jpg") + "'").c_str()), 0);
    GLuint texture = 0;
    // The name is given without its extension; the loader adds .jpg itself.
    EXPECT_TRUE(Load(content::File{dir.File("j").c_str(), content::Kind::JpegPicture}, &texture));
    EXPECT_EQ(texture, 1u);
    // The minifying filter blends between mipmap levels, so the levels have to be built. The
    // modulate mode belongs to the texture environment, not to this texture, and so stays in force
    // for later draws.
    const CallList want = {
        {"glGenTextures", {1}},
        {"glPixelStorei", {GL_UNPACK_ALIGNMENT, 1}},
        {"glBindTexture", {GL_TEXTURE_2D, 1}},
        {"gluBuild2DMipmaps", {GL_TEXTURE_2D, 3, 12, 5, GL_RGB, GL_UNSIGNED_BYTE}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}},
        {"glTexEnvf", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE}},
    };
    EXPECT_EQ(CallsFrom(), want);
}

TEST_F(TextureCalls, FailedJpegLoadsMakeNoTextureAndShowNothing) {
    // A JPEG that breaks off inside its first segment: the length field says 16 bytes, two of them
    // its own, but only 5 of the remaining 14 follow.
    dir.Write("broken.jpg", {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0});
    GLuint texture = 77;
    EXPECT_FALSE(Load(content::File{nullptr, content::Kind::JpegPicture}, &texture));
    EXPECT_FALSE(Load(content::File{dir.File("missing").c_str(), content::Kind::JpegPicture}, &texture));
    EXPECT_FALSE(Load(content::File{dir.File("broken").c_str(), content::Kind::JpegPicture}, &texture));
    EXPECT_EQ(texture, 77u);
    EXPECT_TRUE(glrec::Calls().empty()) << glrec::Dump();
    EXPECT_TRUE(messages.empty()) << "no box";
    // Lines on stderr (libjpeg may warn before it gives up), each naming its file.
    ASSERT_GE(lines.size(), 2u);
    // The load with a null name comes first, yet the first line is about missing.jpg, so a null
    // name has to fail without reporting a line.
    EXPECT_EQ(lines[0].rfind(dir.File("missing.jpg") + ": picture not loaded", 0), 0u) << lines[0];
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(dir.File("broken.jpg") + ": ", 0), 0u) << lines[i];
}

TEST_F(TextureCalls, RenderTextureIsABlank512Square) {
    const GLuint texture = CreateRenderTexture();
    EXPECT_EQ(texture, 1u);
    // The logged arguments end with the pixel type; the pixel pointer is not among them and so is
    // not compared.
    const CallList want = {
        {"glGenTextures", {1}},
        {"glBindTexture", {GL_TEXTURE_2D, 1}},
        {"glTexImage2D", {GL_TEXTURE_2D, 0, 4, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}},
    };
    EXPECT_EQ(CallsFrom(), want);
    // Nothing is cached or shared between calls, so each returned name is a separate texture.
    EXPECT_EQ(CreateRenderTexture(), 2u) << "every call makes a new texture";
}

}  // namespace
