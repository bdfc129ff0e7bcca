// Time windows, the free camera, the textured quads and the sphere map,
// through the recording GL.
#include "scene/scene_toolkit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/gl_recorder.h"

namespace {

// Checks the small helpers the scenes are built from, one at a time and without a scene. The time
// window and camera angles are tested on plain values; the camera view, quads, sphere map and
// square streams are read back from the recording GL. Those tests call glrec::Reset first, so the
// log holds just the calls under test, and several compare it call by call. Call order and exact
// float results are therefore part of what is fixed here.
TEST(TimeWindow, BothEndsAreInside) {
    TimeWindow w;
    EXPECT_TRUE(w.Set(9800.0f, 2500.0f));
    EXPECT_FALSE(w.Contains(9799.999f));
    EXPECT_TRUE(w.Contains(9800.0f));
    EXPECT_TRUE(w.Contains(12300.0f));
    EXPECT_FALSE(w.Contains(12300.001f));

    // A window of length zero still holds one instant, its start, because both ends count as
    // inside.
    TimeWindow empty;
    empty.Set(500.0f, 0.0f);
    EXPECT_TRUE(empty.Contains(500.0f));
    EXPECT_FALSE(empty.Contains(499.99f));
    EXPECT_FALSE(empty.Contains(500.01f));
}

TEST(TimeWindow, StepIndexTruncatesTowardZero) {
    TimeWindow w;
    w.Set(0.0f, 100.0f);
    // Division by 5 drops the fraction towards zero: 12 / 5 = 2.4 gives 2 and -3 / 5 = -0.6 gives
    // 0. An index of 0 therefore does not prove the window has begun, and 2500 shows that the
    // length of 100 does not cap the result.
    struct Case {
        float t;
        int expected;
    } cases[] = {{4.9f, 0}, {5.0f, 1}, {-3.0f, 0}, {-5.0f, -1}, {12.0f, 2}, {2500.0f, 500}};
    for (const Case& c : cases) EXPECT_EQ(w.StepIndex(c.t, 5), c.expected) << "t=" << c.t;

    // The particle window: 9805 ms is one step in.
    TimeWindow particles;
    particles.Set(9800.0f, 2500.0f);
    EXPECT_EQ(particles.StepIndex(9800.0f, 5), 0);
    EXPECT_EQ(particles.StepIndex(9805.0f, 5), 1);
    EXPECT_EQ(particles.StepIndex(12300.0f, 5), 500);
}

TEST(FreeCamera, ResetAndConstructionGiveTheSameView) {
    FreeCamera camera;
    EXPECT_EQ(camera.yaw, 270.0f);
    EXPECT_EQ(camera.pitch, 270.0f);
    EXPECT_EQ(camera.up[1], 1.0f);
    camera.position[0] = 5.0f;
    camera.yaw = 10.0f;
    camera.target[2] = 3.0f;
    EXPECT_TRUE(camera.Reset());
    EXPECT_EQ(camera.position[0], 0.0f);
    EXPECT_EQ(camera.target[2], 0.0f);
    EXPECT_EQ(camera.yaw, 270.0f);
}

TEST(FreeCamera, UpdateTargetWrapsEachAngleOnce) {
    // One call adds or subtracts 360 at most once, so 725 becomes 365 and -400 becomes -40, both
    // still out of range. Exactly 360 is left alone.
    struct Case {
        float in;
        float out;
    } cases[] = {{-10.0f, 350.0f}, {360.0f, 360.0f}, {0.0f, 0.0f}, {725.0f, 365.0f}, {-400.0f, -40.0f}, {361.0f, 1.0f}};
    for (const Case& c : cases) {
        FreeCamera camera;
        camera.yaw = c.in;
        camera.pitch = c.in;
        camera.UpdateTarget();
        EXPECT_FLOAT_EQ(camera.yaw, c.out) << "yaw " << c.in;
        EXPECT_FLOAT_EQ(camera.pitch, c.out) << "pitch " << c.in;
    }
    FreeCamera camera;
    camera.yaw = 725.0f;
    // The first call gives 365, the second 5: an angle several turns out needs several calls.
    camera.UpdateTarget();
    camera.UpdateTarget();
    EXPECT_FLOAT_EQ(camera.yaw, 5.0f);
}

TEST(FreeCamera, TargetOffsetIsNotNormalised) {
    FreeCamera camera;
    camera.position[0] = 1.0f;
    camera.position[1] = 2.0f;
    camera.position[2] = 3.0f;
    camera.yaw = 0.0f;    // cos 1, sin 0
    camera.pitch = 0.0f;  // cos 1
    camera.UpdateTarget();
    // The offset added to the position is (1, 1, 0), of length about 1.414. Normalising it would
    // give 1.707 here instead of 2.
    EXPECT_FLOAT_EQ(camera.target[0], 2.0f);
    EXPECT_FLOAT_EQ(camera.target[1], 3.0f);
    EXPECT_NEAR(camera.target[2], 3.0f, 1e-6);
}

TEST(FreeCamera, ResetViewIsTheIdentityView) {
    glrec::Reset();
    FreeCamera camera;
    camera.UpdateTarget();
    // The starting yaw of 270 degrees has cosine 0 and sine -1, so the camera looks down -z as
    // GL's identity view does. The tolerance covers the rounding of the angle in radians.
    EXPECT_NEAR(camera.target[0], 0.0f, 1e-6);
    EXPECT_NEAR(camera.target[1], 0.0f, 1e-6);
    EXPECT_NEAR(camera.target[2], -1.0f, 1e-6);
    // gluLookAt multiplies onto the current matrix, so the comparison with the identity below
    // needs this clean start.
    glLoadIdentity();
    camera.Apply();
    ASSERT_EQ(glrec::Count("gluLookAt"), 1u);
    // Arguments 0 to 2 are the eye, 3 to 5 the point looked at and 6 to 8 the up vector.
    const auto& args = glrec::Calls()[glrec::Next("gluLookAt")].args;
    EXPECT_EQ(args[6], 0.0);
    EXPECT_EQ(args[7], 1.0);
    EXPECT_EQ(args[8], 0.0);
    EXPECT_TRUE(glrec::Current().Modelview().Near(glrec::Matrix(), 1e-6));
}

TEST(Quads, SquareCornersOrderAndAttributes) {
    glrec::Reset();
    DrawSquare(40.0f, 1.0f, 2.0f, -3.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    const auto& calls = glrec::Calls();
    std::vector<std::string> names;
    for (const auto& c : calls) names.push_back(c.name);
    // The translation and rotation must stand right before glBegin, since Quads() in the recording
    // helpers finds its squares by those two calls. The rotation is issued even for an angle of 0.
    std::vector<std::string> expected = {"glPushMatrix", "glTranslatef", "glRotatef", "glBegin"};
    // Texture coordinate and normal come before each vertex because glVertex takes the values
    // current at that moment.
    for (int i = 0; i < 4; ++i)
        for (const char* n : {"glTexCoord2f", "glNormal3f", "glVertex3f"}) expected.push_back(n);
    expected.push_back("glEnd");
    expected.push_back("glPopMatrix");
    EXPECT_EQ(names, expected) << glrec::Dump();
    EXPECT_EQ(calls[1].args, (std::vector<double>{1.0, 2.0, -3.0}));
    EXPECT_EQ(calls[2].args, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));

    ASSERT_EQ(glrec::Primitives().size(), 1u);
    const glrec::Primitive& q = glrec::Primitives()[0];
    EXPECT_EQ(q.mode, static_cast<GLenum>(GL_QUADS));
    // Each row is u, v, x, y, clockwise from the top left. The second corner holds the positive
    // half-extents, and Quads() reads the size from it.
    const float corners[4][4] = {{0, 1, -40, 40}, {1, 1, 40, 40}, {1, 0, 40, -40}, {0, 0, -40, -40}};
    for (int i = 0; i < 4; ++i) {
        const glrec::Vertex& v = q.vertices[i];
        EXPECT_EQ(v.texCoord[0], corners[i][0]);
        EXPECT_EQ(v.texCoord[1], corners[i][1]);
        EXPECT_EQ(v.position[0], corners[i][2]);
        EXPECT_EQ(v.position[1], corners[i][3]);
        EXPECT_EQ(v.position[2], 0.0f);
        EXPECT_EQ(v.normal, (std::array<float, 3>{0, 0, 1}));
    }
    // Unrotated: the first corner lands at translation + (-40, 40, 0).
    auto eye = q.EyePosition(0);
    EXPECT_DOUBLE_EQ(eye[0], -39.0);
    EXPECT_DOUBLE_EQ(eye[1], 42.0);
    EXPECT_DOUBLE_EQ(eye[2], -3.0);
    // The quad sets no state and leaves the matrix as it found it.
    EXPECT_EQ(glrec::Count("glColor3f") + glrec::Count("glBindTexture") + glrec::Count("glEnable"), 0u);
    EXPECT_TRUE(glrec::Current().Modelview().Near(glrec::Matrix(), 0.0));
}

TEST(Quads, RectWithEqualSidesIsTheSquare) {
    glrec::Reset();
    DrawRect(12.5f, 12.5f, 3.0f, -4.0f, 5.0f, 30.0f, 1.0f, 0.0f, 0.0f);
    // A copy, not a reference, because the recorder is reset before the square is drawn.
    auto rectCalls = glrec::Calls();
    glrec::Reset();
    DrawSquare(12.5f, 3.0f, -4.0f, 5.0f, 30.0f, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(glrec::Calls().size(), rectCalls.size());
    for (size_t i = 0; i < rectCalls.size(); ++i) {
        EXPECT_EQ(glrec::Calls()[i].name, rectCalls[i].name);
        EXPECT_EQ(glrec::Calls()[i].args, rectCalls[i].args);
    }
}

TEST(Quads, RectHalfExtentsAndRotation) {
    glrec::Reset();
    DrawRect(700.0f, 200.0f, 0.0f, 0.0f, -700.0f, 90.0f, 0.0f, 0.0f, 1.0f);
    const glrec::Primitive& q = glrec::Primitives().at(0);
    // Recorded vertices are the values passed to glVertex; the matrix is applied only by
    // EyePosition.
    EXPECT_EQ(q.vertices[1].position[0], 700.0f);
    EXPECT_EQ(q.vertices[1].position[1], 200.0f);
    // Turned a quarter about z: the (700, 200) corner goes to (-200, 700).
    auto eye = q.EyePosition(1);
    EXPECT_NEAR(eye[0], -200.0, 1e-9);
    EXPECT_NEAR(eye[1], 700.0, 1e-9);
}

TEST(SphereMap, OnlyForOne) {
    using Calls = std::vector<std::pair<std::string, std::vector<double>>>;
    auto recorded = [] {
        Calls out;
        for (const auto& c : glrec::Calls()) out.push_back({c.name, c.args});
        return out;
    };
    glrec::Reset();
    SetSphereMap(1);
    const Calls on = {
        {"glTexGenf", {GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP}},
        {"glTexGenf", {GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP}},
        {"glEnable", {GL_TEXTURE_GEN_S}},
        {"glEnable", {GL_TEXTURE_GEN_T}},
    };
    EXPECT_EQ(recorded(), on);
    EXPECT_TRUE(glrec::Current().SphereMap());
    // 2 and -1 count as off too: the value is compared with 1, not taken as true or false.
    for (int value : {2, 0, -1}) {
        // Clears the log but keeps the GL state, so the mode set by the first call can still be
        // checked below.
        glrec::ClearLog();
        SetSphereMap(value);
        const Calls off = {{"glDisable", {GL_TEXTURE_GEN_S}}, {"glDisable", {GL_TEXTURE_GEN_T}}};
        EXPECT_EQ(recorded(), off) << value;
        EXPECT_EQ(glrec::Current().texGenModeS, GLenum(GL_SPHERE_MAP)) << "the mode stays";
    }
}

// The stage sums a square's depth as (-500 + 5 i) + flown, the intro as
// (flown - 500) + 5 i; 0.1 units on, square 100 lands apart by the two.
TEST(SquareStreams, EachKeepsItsOwnSum) {
    // Here -500 + 500 cancels exactly and leaves 0.1. In the other order 0.1 - 500 is first
    // rounded to the coarser float steps near 500, and adding 500 back gives about 0.100006.
    const float last = -500.0f + 5.0f * 100.0f + 0.1f;
    const float first = 0.1f - 500.0f + 5.0f * 100.0f;
    ASSERT_NE(last, first) << "the case tells the sums apart";
    for (auto [sum, want] : {std::pair{FlownAdded::Last, last}, std::pair{FlownAdded::First, first}}) {
        glrec::Reset();
        // 101 squares per stream, so that index 100 exists. The first stream is drawn whole before
        // the second, which puts its square 100 at depth 100 and the second's at 101 + 100 = 201.
        DrawSquareStreams(0.0f, 101, 0.1f, sum);
        std::vector<double> depths;
        for (const auto& c : glrec::Calls())
            if (c.name == "glTranslatef") depths.push_back(c.args[2]);
        ASSERT_EQ(depths.size(), 202u) << "both streams, every square short of z = 10";
        EXPECT_EQ(depths[100], static_cast<double>(want));
        EXPECT_EQ(depths[201], static_cast<double>(want)) << "the second stream alike";
    }
}

}  // namespace
