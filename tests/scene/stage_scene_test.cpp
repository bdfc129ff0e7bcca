// The stage scene's frames, through the recording GL: the composite path and
// the sway, layer order, clamps, the opaque stretch, the bursts and the state
// the scene leaves.
#include "scene/stage_scene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/scene_recording.h"

namespace {

using scenetest::DiffuseCalls;
using scenetest::ModelDraws;
using scenetest::Quads;
using scenetest::QuadsWithTexture;

// Each layer's texture gets an id of its own, so a recorded quad or model can be traced to its
// layer by the texture bound when it was drawn.
constexpr GLuint kMavi = 21, kCentre = 22, kRight = 23, kLeft = 24, kUzay = 25, kRengarenk = 26, kUzay2 = 27,
                 kCredit = 28, kScreenCopy = 29, kBackground = 30, kReflection = 31;

// GoogleTest builds a new fixture for each test, so the scene starts fresh there, but it lives
// through all the Render calls inside one test. What the scene carries from frame to frame, such
// as platformBob, therefore depends on the order of those calls.
class StageSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first window starts at 15000 and runs 9000 ms, so it ends at 24000, exactly where
        // the second begins. That shared instant is what puts both layers into one frame in the
        // 24000 test.
        scene.firstWindow.Set(15000.0f, 9000.0f);
        scene.secondWindow.Set(24000.0f, 28000.0f);
        scene.maviTexture = kMavi;
        scene.portraitCentre = kCentre;
        scene.portraitRight = kRight;
        scene.portraitLeft = kLeft;
        shared.spaceTexture = kUzay;
        scene.rengarenkTexture = kRengarenk;
        shared.space2Texture = kUzay2;
        shared.backgroundTexture = kBackground;
        shared.reflectionTexture = kReflection;
        scene.creditTexture = kCredit;
        scene.screenCopyTexture = kScreenCopy;
    }

    // Sets the base state, then updates and draws one frame at t. The tests index the calls from
    // the start of that frame, so look up indices and references again after the next Render.
    void Render(float t) {
        scenetest::BaseState();
        scene.Update(t);
        scene.Render(Frame{t, shared});
    }

    // The colourful square of the backdrop overlay: the last rengarenk quad.
    const glrec::State& ColourfulSquare() {
        auto quads = QuadsWithTexture(kRengarenk);
        EXPECT_FALSE(quads.empty());
        return quads.back().primitive->state;
    }

    SharedAssets shared;
    MeshModel& note = shared.noteModel;
    StageScene scene;
};

TEST_F(StageSceneTest, CompositePathUpTo27000AndTheSwayFrom27000) {
    for (float t : {15000.5f, 20000.0f, 27000.0f}) {
        Render(t);
        const auto& calls = glrec::Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[1].name, "glViewport");
        EXPECT_EQ(calls[1].args, (std::vector<double>{0, 0, 512, 512})) << t;
        ASSERT_EQ(glrec::Count("glCopyTexImage2D"), 1u) << t;
        size_t copy = glrec::Next("glCopyTexImage2D");
        // The arguments are target, level, format, x, y, width, height and border: the 512 x 512
        // corner at the origin goes to level 0. The copy lands in whichever texture is bound, so
        // the call just before it must be the bind of kScreenCopy.
        EXPECT_EQ(calls[copy].args, (std::vector<double>{GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 512, 512, 0}));
        EXPECT_EQ(calls[copy - 1].name, "glBindTexture");
        EXPECT_EQ(calls[copy - 1].args[1], kScreenCopy);
        // The copy follows every layer of the corner and precedes the full clear.
        size_t clearAll = glrec::Next("glClear", copy);
        EXPECT_EQ(calls[clearAll].args[0], GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_EQ(glrec::Current().clearColor, (std::array<float, 4>{0, 0, 0, 1}));
        for (const auto& q : Quads())
            if (q.primitive->beginCall < copy) {
                // Height 512 is the corner itself and 100 the credit strip at its foot. A height
                // of 568 would mean that a layer drew to the letterbox before the copy.
                int height = q.primitive->state.viewport[3];
                EXPECT_TRUE(height == 512 || height == 100) << "corner layers only before the copy";
            }
    }
    // 27000 already sways: translate and rotate right after the viewport.
    Render(27000.0f);
    const auto& calls = glrec::Calls();
    EXPECT_EQ(calls[2].name, "glTranslatef");
    // At 27000 the phase is about 38.57 radians with a sine near 0.766, so the shift along z is
    // about 38.3. The turn below has a phase of 18 radians and gives about -5.26 degrees. Its
    // args[2] is the y axis, because a rotate takes the angle first.
    EXPECT_FLOAT_EQ(static_cast<float>(calls[2].args[2]), 50.0f * std::sin(27000.0f * 0.0014285714f));
    EXPECT_EQ(calls[3].name, "glRotatef");
    EXPECT_FLOAT_EQ(static_cast<float>(calls[3].args[0]), 7.0f * std::sin(27000.0f * 0.00066666666f));
    EXPECT_EQ(calls[3].args[2], 1.0);

    Render(26999.0f);
    EXPECT_NE(glrec::Calls()[2].name, "glTranslatef") << "no sway before 27000";

    for (float t : {27000.5f, 40000.0f, 50000.0f}) {
        Render(t);
        EXPECT_EQ(glrec::Count("glCopyTexImage2D"), 0u) << t;
        EXPECT_EQ(glrec::Calls()[1].args, (std::vector<double>{0, 100, 1024, 568})) << t;
        EXPECT_EQ(glrec::Calls()[2].name, "glTranslatef") << t;
        for (const auto& q : Quads())
            EXPECT_NE(q.primitive->state.viewport, (std::array<int, 4>{0, 0, 512, 512})) << t;
    }
}

TEST_F(StageSceneTest, SwayMovesOnlyTheWindowLayers) {
    Render(30000.0f);
    auto uzay = QuadsWithTexture(kUzay);
    ASSERT_FALSE(uzay.empty());
    // Matrices are column-major, so m[8] is the x part of the z column, which is zero in an
    // unturned matrix. At 30000 the sway angle is 7 * sin(20), about 6.4 degrees, whose sine of
    // about 0.11 is far above the limit.
    const glrec::Matrix& swayed = uzay[0].primitive->state.Modelview();
    EXPECT_GT(std::fabs(swayed.m[8]), 1e-3) << "the stage backdrop is turned about y";
    const glrec::State& overlay = ColourfulSquare();
    EXPECT_EQ(overlay.Modelview().m[8], 0.0) << "the backdrop overlay starts from the identity";
}

TEST_F(StageSceneTest, At24000BothWindowLayersFirstOneFirstAndCreditsStartAt1400) {
    Render(24000.0f);
    auto diffuse = DiffuseCalls();
    ASSERT_GE(diffuse.size(), 4u);
    EXPECT_EQ(diffuse[0], (std::array<double, 3>{0.8f, 0.1f, 0.1f}));
    EXPECT_EQ(diffuse[1], (std::array<double, 3>{0.4f, 0.4f, 0.4f}));
    EXPECT_EQ(diffuse[2], (std::array<double, 3>{0.8f, 0.8f, 0.8f}));

    // Model order: the platform of the first layer (fully tilted), then the
    // speaker, 18 monitors, 6 notes, the trio (3 x screen and monitor, base),
    // the stage platform; then the spinning model twice, then the composite.
    auto draws = ModelDraws();
    // The terms follow the list above and add up to 42; the last 6 are the composite's three
    // monitors with a screen each.
    ASSERT_EQ(draws.size(), 1u + 1 + 18 + 6 + 7 + 1 + 2 + 6) << glrec::Dump();
    // The tilt falls from 90 by 0.02 degrees per ms, as the 15200 frame of the platform test
    // shows. Over 9000 ms that would be 180 degrees, so a result of 0 means that it stops at 90.
    EXPECT_EQ(draws[0].rotation[0], 0.0);  // 90 - 90
    EXPECT_EQ(draws[0].scale, (std::array<double, 3>{0.16f, 0.2f, 0.16f}));
    EXPECT_EQ(draws[0].position[2], -1000.0);
    EXPECT_EQ(draws[1].primitive->state.texture2D, kReflection);  // speaker

    auto credits = QuadsWithTexture(kCredit);
    ASSERT_EQ(credits.size(), 1u);
    // The credits move left by 0.1 per ms: at 30000, 6000 ms later, the check below expects 1400 -
    // 600 = 800.
    EXPECT_EQ(credits[0].position, (std::array<double, 3>{1400, -100, -700}));
    EXPECT_EQ(credits[0].halfWidth, 700.0);
    EXPECT_EQ(credits[0].halfHeight, 200.0);
    const glrec::State& s = credits[0].primitive->state;
    EXPECT_EQ(s.viewport, (std::array<int, 4>{0, 0, 512, 100}));
    EXPECT_FALSE(s.IsEnabled(GL_LIGHTING));
    EXPECT_EQ(s.color, (std::array<float, 4>{1, 1, 1, 1}));

    Render(30000.0f);
    credits = QuadsWithTexture(kCredit);
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_EQ(credits[0].position[0], 800.0);
    EXPECT_EQ(credits[0].primitive->state.viewport, (std::array<int, 4>{0, 100, 1024, 150}));

    Render(23999.0f);
    EXPECT_TRUE(QuadsWithTexture(kCredit).empty());
}

TEST_F(StageSceneTest, SpeakerScaleStaysInsideItsClampWhereTanRunsAway) {
    // gamma = t / 100 passes pi/2 + k pi; sample tightly around several poles.
    for (int k = 764; k < 1592; k += 97) {
        const double pole = (M_PI / 2.0 + k * M_PI) * 100.0;
        float t = static_cast<float>(pole);
        for (int step = -3; step <= 3; ++step) {
            float u = t;
            for (int i = 0; i < std::abs(step); ++i) u = std::nextafter(u, step < 0 ? 0.0f : 1e9f);
            if (u <= 24000.0f || u > 50000.0f) continue;
            Render(u);
            auto draws = ModelDraws();
            ASSERT_FALSE(draws.empty());
            const scenetest::Placement& speaker = draws[0];
            ASSERT_EQ(speaker.primitive->state.texture2D, kReflection);
            const double s = speaker.scale[0];
            EXPECT_GE(s, 0.13f) << "t=" << u;
            EXPECT_LE(s, 0.17f) << "t=" << u;
            EXPECT_EQ(speaker.scale[1], s);
            EXPECT_FALSE(std::isnan(s));
        }
    }
    // Away from the poles the scale follows 0.16 - 0.005 tan(gamma).
    Render(31420.0f);  // gamma just past 10 pi
    // 31420 * 0.01 is 314.2, about 0.041 past 100 pi, so the tangent is about 0.041 and the scale
    // about 0.1598. The two asserts make sure that this lies inside the clamp, where the formula
    // applies unaltered. Draw 0 is the speaker here because the first layer's platform is gone
    // after 24000.
    const float expected = 0.16f - 0.005f * std::tan(31420.0f * 0.01f);
    ASSERT_GT(expected, 0.13f);
    ASSERT_LT(expected, 0.17f);
    EXPECT_FLOAT_EQ(static_cast<float>(ModelDraws()[0].scale[0]), expected);
}

TEST_F(StageSceneTest, ColourfulSquareIsOpaqueFrom16000To22000AndSorModelTurnsOverIt) {
    struct Case {
        float t;
        bool opaque;
    } cases[] = {{15999.0f, false}, {16000.0f, true}, {19000.0f, true}, {22000.0f, true}, {22001.0f, false},
                 {35000.0f, false}};
    for (const Case& c : cases) {
        Render(c.t);
        const glrec::State& s = ColourfulSquare();
        // Blending stays enabled in both cases, so the factors decide: GL_ONE with GL_ZERO
        // replaces what is behind the square, while the other pair mixes with it.
        EXPECT_TRUE(s.IsEnabled(GL_BLEND));
        if (c.opaque) {
            EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_ONE)) << c.t;
            EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ZERO)) << c.t;
        } else {
            EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_DST_COLOR)) << c.t;
            EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA)) << c.t;
        }
        // The second model: rocking about z, its depth following 10 tan(gamma).
        bool sor = false;
        for (const auto& d : ModelDraws())
            if (d.position[1] == -60.0 && d.rotation[3] == 1.0) {
                sor = true;
                // At 16000 the angle is 160 radians, about 0.221 short of 51 pi, so the tangent is
                // about -0.225 and the depth about -802.2.
                EXPECT_FLOAT_EQ(static_cast<float>(d.position[2]), 10.0f * std::tan(c.t * 0.01f) - 800.0f);
                EXPECT_TRUE(d.primitive->state.SphereMap());
                EXPECT_FALSE(d.primitive->state.IsEnabled(GL_LIGHTING));
                EXPECT_EQ(d.primitive->state.texture2D, kUzay2);
            }
        EXPECT_EQ(sor, c.opaque) << c.t;
    }
}

TEST_F(StageSceneTest, SquareBurstsStartEmptyAndGrowEveryFiveMilliseconds) {
    // Inside the scene: at 22000 the burst runs but has no squares yet.
    Render(22000.0f);
    EXPECT_TRUE(QuadsWithTexture(kMavi).empty());
    // Finding no quads could also mean that the burst never ran. The single glPolygonMode call
    // tells an empty burst from an absent one.
    EXPECT_EQ(glrec::Count("glPolygonMode"), 1u) << "the burst set up its state";
    Render(22005.0f);
    auto burst = QuadsWithTexture(kMavi);
    // One square exists after 5 ms and the stream draws its squares in two passes, which makes two
    // quads. By the same count, 10 ms into the second burst gives 2 * 2 = 4.
    ASSERT_EQ(burst.size(), 2u);
    EXPECT_EQ(burst[0].position, (std::array<double, 3>{-5, 0, -499}));
    EXPECT_EQ(burst[1].position, (std::array<double, 3>{20, 15, -499}));
    Render(24001.0f);
    EXPECT_TRUE(QuadsWithTexture(kMavi).empty());
    Render(48000.0f);
    EXPECT_TRUE(QuadsWithTexture(kMavi).empty());
    Render(48010.0f);
    EXPECT_EQ(QuadsWithTexture(kMavi).size(), 4u);

    // The stream on its own: squares drawn per pass by time since the start.
    struct Case {
        // A square is added per 5 ms: 4.9 gives 0, 100 gives 20 and 425 gives 85. At 430 the
        // division would give 86 and at 2000 it would give 400, but the expected counts are 85 and
        // 22, so the count stops following the elapsed time.
        float since;
        size_t perPass;
    } cases[] = {{0.0f, 0}, {4.9f, 0}, {5.0f, 1}, {100.0f, 20}, {425.0f, 85}, {430.0f, 85}, {2000.0f, 22}};
    for (const Case& c : cases) {
        scenetest::BaseState();
        scene.DrawSquareStream(kMavi, 1000.0f + c.since, 1000.0f);
        EXPECT_EQ(Quads().size(), 2 * c.perPass) << "since " << c.since;
        for (const auto& q : Quads()) {
            EXPECT_LT(q.position[2], 10.0);
            // The half width grows as a square comes nearer: at z -499 it is 6 * 0.01 + 12 =
            // 12.06, and just short of z 10 it nears 17.15.
            EXPECT_FLOAT_EQ(static_cast<float>(q.halfWidth),
                            (505.0f + static_cast<float>(q.position[2])) * 0.01f + 12.0f);
            EXPECT_FALSE(q.primitive->state.IsEnabled(GL_DEPTH_TEST));
            EXPECT_FALSE(q.primitive->state.IsEnabled(GL_LIGHTING));
        }
        const glrec::State& s = glrec::Current();
        EXPECT_FALSE(s.IsEnabled(GL_BLEND));
        EXPECT_TRUE(s.IsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(s.IsEnabled(GL_LIGHTING));
        EXPECT_EQ(s.color, (std::array<float, 4>{1, 1, 1, 1}));
        EXPECT_EQ(s.modelview.size(), 1u);
    }
}

TEST_F(StageSceneTest, CompositeMonitorsApproachAndInsetsShowTheCopy) {
    Render(27000.0f);
    size_t copy = glrec::Next("glCopyTexImage2D");
    std::vector<scenetest::Placement> after;
    for (const auto& d : ModelDraws())
        if (d.primitive->beginCall > copy) after.push_back(d);
    ASSERT_EQ(after.size(), 6u);
    const double xs[3] = {0, -150, 150};
    const float spin = 50.0f * std::sin(27000.0f * 0.00125f);
    for (int i = 0; i < 3; ++i) {
        const auto& monitor = after[2 * i];
        const auto& screen = after[2 * i + 1];
        // The depth climbs 0.04 per ms from -550 at 15000: after 12000 ms it is -550 + 480 = -70,
        // and after 0.5 ms it is -549.98, the value checked at the end of this test.
        EXPECT_EQ(monitor.position, (std::array<double, 3>{xs[i], -165, -70})) << "z0 80 at 27000";
        EXPECT_EQ(screen.position, monitor.position);
        EXPECT_FLOAT_EQ(static_cast<float>(monitor.rotation[0]), spin);
        EXPECT_TRUE(monitor.primitive->state.SphereMap());
        EXPECT_EQ(monitor.primitive->state.texture2D, kUzay);
        EXPECT_FALSE(screen.primitive->state.SphereMap());
        EXPECT_EQ(screen.primitive->state.texture2D, kScreenCopy);
        EXPECT_EQ(screen.primitive->state.viewport, (std::array<int, 4>{0, 100, 1024, 568}));
    }
    auto copies = QuadsWithTexture(kScreenCopy);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].primitive->state.viewport, (std::array<int, 4>{0, 100, 300, 300}));
    EXPECT_EQ(copies[1].primitive->state.viewport, (std::array<int, 4>{768, 368, 300, 300}));
    for (const auto& q : copies) {
        EXPECT_EQ(q.position, (std::array<double, 3>{0, 0, -800}));
        EXPECT_EQ(q.halfWidth, 500.0);
        EXPECT_EQ(q.halfHeight, 300.0);
    }
    // Last: the additive sphere-mapped overlay on the letterbox.
    const auto last = Quads().back();
    EXPECT_EQ(last.primitive->state.texture2D, kUzay2);
    EXPECT_TRUE(last.primitive->state.SphereMap());
    EXPECT_EQ(last.primitive->state.blendDst, static_cast<GLenum>(GL_ONE));
    EXPECT_FALSE(last.primitive->state.IsEnabled(GL_LIGHTING));

    Render(15000.5f);
    for (const auto& d : ModelDraws()) {
        // The copy's index is looked up again, because the one stored in copy belongs to the 27000
        // frame.
        if (d.primitive->beginCall > glrec::Next("glCopyTexImage2D")) {
            EXPECT_FLOAT_EQ(float(d.position[2]), -549.98f);
        }
    }
}

TEST_F(StageSceneTest, PlatformRisesTiltsAndBobsOnceRisen) {
    // During the rise the bob keeps its last value (0 in a fresh scene).
    Render(15200.0f);
    auto platform = ModelDraws()[0];
    EXPECT_FLOAT_EQ(static_cast<float>(platform.position[1]), -300.0f - 200.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(platform.rotation[0]), 90.0f - 200.0f * 0.02f);
    EXPECT_EQ(platform.rotation[1], 1.0);

    Render(16000.0f);
    // The phase is 32 radians with a sine of about 0.551, so the bob is about 13.8 and the
    // platform stands near -186.2.
    const float bob = 25.0f * std::sin(16000.0f * 0.002f);
    EXPECT_EQ(scene.platformBob, bob);
    platform = ModelDraws()[0];
    EXPECT_FLOAT_EQ(static_cast<float>(platform.position[1]), bob - 200.0f);

    Render(15200.0f);  // seeking back into the rise keeps the last bob
    // The height adds the stored bob to the rise, here about -486.2 where the first frame at the
    // same t gave -500. A frame during the rise thus depends on the frames before it, which is why
    // the fresh-scene check has to come first.
    EXPECT_FLOAT_EQ(static_cast<float>(ModelDraws()[0].position[1]), bob - 300.0f - 200.0f);
}

TEST_F(StageSceneTest, LeavesGenerationOffAndTheMatrixStackBalanced) {
    for (float t : {15000.5f, 16000.0f, 22000.0f, 23000.0f, 24000.0f, 27000.0f, 27000.5f, 40000.0f, 49000.0f,
                    50000.0f}) {
        Render(t);
        const glrec::State& s = glrec::Current();
        EXPECT_FALSE(s.IsEnabled(GL_TEXTURE_GEN_S) || s.IsEnabled(GL_TEXTURE_GEN_T)) << t;
        EXPECT_FALSE(s.IsEnabled(GL_BLEND)) << t;
        EXPECT_EQ(s.modelview.size(), 1u) << t;
        // One matrix at the end does not prove balance, since GL ignores a pop on a stack of one.
        // The error count covers that case.
        EXPECT_EQ(glrec::StackErrors(), 0) << t;
        // Every quad and model lies in the letterbox band or the 512 corner.
        for (const glrec::Primitive& p : glrec::Primitives()) {
            const auto& v = p.state.viewport;
            EXPECT_GE(v[1], 0);
            EXPECT_LE(v[1] + v[3], 668) << t;
        }
    }
}

}  // namespace
