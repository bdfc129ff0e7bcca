// The intro scene's frames, through the recording GL: placements, layer
// order and the state each block leaves.
#include "scene/intro_scene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/scene_recording.h"

namespace {

using scenetest::ModelDraws;
using scenetest::Quads;
using scenetest::QuadsWithTexture;

// Draws single frames of the intro scene at chosen times and checks what reached the recording GL.
// Render wipes the recorder, updates the scene and renders it, so Quads, QuadsWithTexture and
// ModelDraws see that one frame and have to be asked again after the next. The tests follow the
// logo pair, the model, the particle streams and the closing overlay, then the state handed back.
// Every texture has its own number, and that number traces a recorded quad to the block that drew
// it.
constexpr GLuint kParticle = 11, kLogo = 12, kSkin = 13, kBackground = 14, kSpace = 15;

class IntroSceneTest : public ::testing::Test {
protected:
    // Sets by hand what loading would fill in, so no content files are needed. Windows take a
    // start and a length: the model runs from 5000 to 15000 ms, and the particles, from 9800 to
    // 12300, fall inside it.
    void SetUp() override {
        scene.logoWindow.Set(0.0f, 5000.0f);
        scene.modelWindow.Set(5000.0f, 10000.0f);
        scene.particleWindow.Set(9800.0f, 2500.0f);
        scene.particleTexture = kParticle;
        scene.logoTexture = kLogo;
        scene.skinTexture = kSkin;
        shared.backgroundTexture = kBackground;
        shared.space2Texture = kSpace;
    }

    void Render(float t) {
        scenetest::BaseState();
        scene.Update(t);
        scene.Render(Frame{t, shared});
    }

    // gtest builds a new fixture for each test, but the Render calls within one test share this
    // scene, so its times may jump forwards and back.
    SharedAssets shared;
    IntroScene scene;
};

TEST_F(IntroSceneTest, LogoPairGlidesInAdditivelyOverTheBackground) {
    Render(0.0f);
    auto quads = Quads();
    // Background, two logo quads, overlay. The check is an ASSERT because the lines below index
    // the vector.
    ASSERT_EQ(quads.size(), 4u) << glrec::Dump();
    // Background first: lit, depth-tested, white, diffuse 0.8.
    EXPECT_EQ(quads[0].primitive->state.texture2D, kBackground);
    EXPECT_EQ(quads[0].halfWidth, 2000.0);
    EXPECT_EQ(quads[0].position, (std::array<double, 3>{0, 0, -2000}));
    EXPECT_TRUE(quads[0].primitive->state.IsEnabled(GL_LIGHTING));
    EXPECT_TRUE(quads[0].primitive->state.IsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(quads[0].primitive->state.lightDiffuse, (std::array<float, 4>{0.8f, 0.8f, 0.8f, 1.0f}));
    EXPECT_EQ(quads[0].primitive->state.color[0], 1.0f);
    // The pair: half-sizes 40 then 41, same place, additive, no depth test, lit.
    for (int i : {1, 2}) {
        const glrec::State& s = quads[i].primitive->state;
        EXPECT_EQ(s.texture2D, kLogo);
        EXPECT_EQ(quads[i].position, (std::array<double, 3>{0, 300, -750}));
        EXPECT_TRUE(s.IsEnabled(GL_BLEND));
        EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_ONE));
        EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE));
        // Both quads lie at the same depth. Under GL's default GL_LESS a depth test would reject
        // the second one where it overlaps the first.
        EXPECT_FALSE(s.IsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(s.IsEnabled(GL_LIGHTING));
        EXPECT_EQ(s.color[1], 0.8f);
    }
    EXPECT_EQ(quads[1].halfWidth, 40.0);
    EXPECT_EQ(quads[2].halfWidth, 41.0);
    EXPECT_EQ(quads[3].primitive->state.texture2D, kSpace);
    EXPECT_TRUE(ModelDraws().empty());

    Render(5000.0f);  // both windows include 5000
    auto logo = QuadsWithTexture(kLogo);
    ASSERT_EQ(logo.size(), 2u);
    // In 5000 ms the pair has come 500 units down and 500 nearer, 0.1 per ms on average: 300 - 500
    // = -200 and -750 + 500 = -250.
    EXPECT_EQ(logo[0].position, (std::array<double, 3>{0, -200, -250}));
    ASSERT_EQ(ModelDraws().size(), 1u);

    Render(5000.5f);
    EXPECT_TRUE(QuadsWithTexture(kLogo).empty());
}

TEST_F(IntroSceneTest, ModelFliesInRestsStepsAndMovesOn) {
    // The model moves 0.1 unit per ms on both axes until 8750 (400 - 375 = 25), then rests to
    // 13000 inclusive. Just after that it jumps 25 units and moves on: at 13016, y is 0 - 1.6 and
    // z is -350 + 1.6.
    struct Case {
        float t;
        double y, z;
    } cases[] = {
        {5000.0f, 400.0, -750.0},   {6000.0f, 300.0, -650.0},   {8750.0f, 25.0, -375.0},
        {10000.0f, 25.0, -375.0},   {13000.0f, 25.0, -375.0},   {13016.0f, -1.6, -348.4},
        {15000.0f, -200.0, -150.0},
    };
    for (const Case& c : cases) {
        Render(c.t);
        auto draws = ModelDraws();
        ASSERT_EQ(draws.size(), 1u) << "t=" << c.t;
        EXPECT_NEAR(draws[0].position[1], c.y, 1e-3) << "t=" << c.t;
        EXPECT_NEAR(draws[0].position[2], c.z, 1e-3) << "t=" << c.t;
        EXPECT_EQ(draws[0].position[0], 0.0);
        EXPECT_EQ(draws[0].scale, (std::array<double, 3>{0.6f, 0.6f, 0.6f}));
        // The expected angle is the same float product, widened afterwards; multiplying in double
        // would differ in the last digits and fail the exact comparison. The rate is one turn in
        // about 5400 ms.
        EXPECT_EQ(draws[0].rotation[0], static_cast<double>(c.t * 0.06666667f));
        EXPECT_EQ(draws[0].rotation[1], 1.0);
        const glrec::State& s = draws[0].primitive->state;
        EXPECT_EQ(s.texture2D, kSkin);
        EXPECT_TRUE(s.IsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(s.IsEnabled(GL_BLEND));
        EXPECT_EQ(s.color[0], 0.8f);
    }
    Render(5000.0f);
    EXPECT_NEAR(ModelDraws()[0].rotation[0], 333.33, 0.01);
    Render(4999.9f);
    EXPECT_TRUE(ModelDraws().empty());
}

TEST_F(IntroSceneTest, ParticleStreamsAppearEveryFiveMillisecondsAndVanishAtTen) {
    Render(9800.0f);
    EXPECT_TRUE(QuadsWithTexture(kParticle).empty());
    EXPECT_EQ(scene.liveParticles, 0);

    Render(9805.0f);
    auto particles = QuadsWithTexture(kParticle);
    ASSERT_EQ(particles.size(), 2u) << glrec::Dump();
    EXPECT_EQ(scene.liveParticles, 1);
    // Particle 0 of the first stream, then of the second.
    EXPECT_EQ(particles[0].position, (std::array<double, 3>{-5, 0, -499}));
    // Each 5 ms step flies the streams 1 unit, so z is 1 - 500. The second stream starts at (15
    // cos 0 + 5, 15 cos 0), which is (20, 15).
    EXPECT_EQ(particles[1].position, (std::array<double, 3>{20, 15, -499}));
    EXPECT_FLOAT_EQ(static_cast<float>(particles[0].halfWidth), 12.06f);
    // The angle is a tenth of the time plus 30 degrees per particle index: 980.5 + 0 here, 1230 +
    // 30 for particle 1 at the window's end.
    EXPECT_FLOAT_EQ(static_cast<float>(particles[0].angle), 980.5f);
    const glrec::State& s = particles[0].primitive->state;
    EXPECT_TRUE(s.IsEnabled(GL_BLEND));
    EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE));
    EXPECT_FALSE(s.IsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(s.color, (std::array<float, 4>{1, 1, 1, 1}));

    // At the window's end only particles 0 and 1 of each stream are short of z 10.
    Render(12300.0f);
    particles = QuadsWithTexture(kParticle);
    // Counts the particles started in each stream, 2500 / 5, not those drawn: particle 2 already
    // stands at z = 10 and is left out.
    EXPECT_EQ(scene.liveParticles, 500);
    ASSERT_EQ(particles.size(), 4u);
    const double zs[4] = {0, 5, 0, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(particles[i].position[2], zs[i]);
    // Particle 1 of the second stream: (15 cos 1000 + 5, 15 cos 500).
    EXPECT_NEAR(particles[3].position[0], 15.0 * std::cos(1000.0) + 5.0, 1e-4);
    // glTranslatef takes floats, so a position worked out in double can match only within a
    // tolerance.
    EXPECT_NEAR(particles[3].position[1], 15.0 * std::cos(500.0), 1e-4);
    EXPECT_FLOAT_EQ(static_cast<float>(particles[3].angle), 1230.0f + 30.0f);

    Render(12300.5f);
    EXPECT_TRUE(QuadsWithTexture(kParticle).empty());
}

TEST_F(IntroSceneTest, OverlayIsLastOnFreshDepthAndTakesTheLastBlocksColour) {
    // The particle block sets white for its whole window, even at 9800 when no particle is out
    // yet. Outside that window the colour is the 0.8 left by the logo or the model.
    struct Case {
        float t;
        float colour;
    } cases[] = {{0.0f, 0.8f},     {7000.0f, 0.8f},  {9799.0f, 0.8f},  {9800.0f, 1.0f},
                 {11000.0f, 1.0f}, {12300.0f, 1.0f}, {12301.0f, 0.8f}, {15000.0f, 0.8f}};
    for (const Case& c : cases) {
        Render(c.t);
        auto quads = Quads();
        ASSERT_FALSE(quads.empty());
        const scenetest::Quad& overlay = quads.back();
        const glrec::State& s = overlay.primitive->state;
        EXPECT_EQ(s.texture2D, kSpace) << "t=" << c.t;
        EXPECT_EQ(s.color[0], c.colour) << "t=" << c.t;
        EXPECT_TRUE(s.SphereMap());
        EXPECT_FALSE(s.IsEnabled(GL_LIGHTING));
        EXPECT_TRUE(s.IsEnabled(GL_BLEND));
        EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_ONE));
        EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE));
        EXPECT_EQ(s.viewport, (std::array<int, 4>{0, 100, 1024, 568}));
        glrec::Matrix placed;  // the identity view, then only the quad's own translation
        // Matrices are column-major, so 12 to 14 hold the translation. With a tolerance of 0, any
        // camera or rotation still in the modelview fails the check.
        placed.m[12] = overlay.position[0];
        placed.m[13] = overlay.position[1];
        placed.m[14] = overlay.position[2];
        EXPECT_TRUE(s.Modelview().Near(placed, 0.0)) << "t=" << c.t;
        // The overlay circles by t / 600 radians; at t = 0 it stands at (-400, 400).
        const float a = c.t * 0.0016666667f;
        EXPECT_FLOAT_EQ(static_cast<float>(overlay.position[0]), 100.0f * std::sin(a) - 400.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(overlay.position[1]), 400.0f * std::cos(a));
        EXPECT_EQ(overlay.position[2], -1950.0);
        // The depth-only clear comes after every other quad and before the overlay.
        size_t clear = glrec::Find("glClear").back();
        // The overlay at z = -1950 lies far behind the model and the particles. Clearing depth
        // keeps them from hiding it, and leaving the colour bit out keeps the picture it is added
        // to.
        EXPECT_EQ(glrec::Calls()[clear].args[0], GL_DEPTH_BUFFER_BIT);
        // Needs at least two quads in the frame; at 7000 ms these are the background and the
        // overlay.
        EXPECT_LT(quads[quads.size() - 2].primitive->endCall, clear);
        EXPECT_LT(clear, overlay.primitive->beginCall);
    }
}

TEST_F(IntroSceneTest, LeavesTheStateTheShellExpects) {
    for (float t : {0.0f, 2500.0f, 5000.0f, 9805.0f, 12300.0f, 13000.0f, 15000.0f}) {
        Render(t);
        // This is the state after the whole frame, not the snapshot kept with a primitive.
        const glrec::State& s = glrec::Current();
        EXPECT_EQ(s.viewport, (std::array<int, 4>{0, 100, 1024, 568})) << t;
        EXPECT_TRUE(s.IsEnabled(GL_LIGHTING)) << t;
        EXPECT_FALSE(s.IsEnabled(GL_BLEND)) << t;
        EXPECT_TRUE(s.IsEnabled(GL_DEPTH_TEST)) << t;
        EXPECT_FALSE(s.IsEnabled(GL_TEXTURE_GEN_S) || s.IsEnabled(GL_TEXTURE_GEN_T)) << t;
        EXPECT_EQ(s.polygonModeFront, static_cast<GLenum>(GL_FILL));
        EXPECT_EQ(s.polygonModeBack, static_cast<GLenum>(GL_FILL));
        EXPECT_EQ(s.lineWidth, 1.0f);
        EXPECT_EQ(s.lightDiffuse[0], 0.8f);
        EXPECT_EQ(s.texture2D, kSpace);
        EXPECT_EQ(s.modelview.size(), 1u) << "matrix pushes and pops balance";
        // A stack of size 1 does not show a pop too many on the bottom matrix, so the recorder's
        // error count is checked as well.
        EXPECT_EQ(glrec::StackErrors(), 0);
    }
}

}  // namespace
