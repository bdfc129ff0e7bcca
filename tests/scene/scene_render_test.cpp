// Read-back render tests on real GL (Xvfb in CI): what only pixels show.
#include <gtest/gtest.h>

#include "scene/intro_scene.h"
#include "scene/scene_frame.h"
#include "scene/stage_scene.h"
#include "window/display.h"
#include "window/texture_upload.h"
#include "support/gl_test_context.h"

namespace {

// Renders whole frames of the intro and stage scenes on a real GL context and reads pixels back.
// Each test sets the windows and plain one-colour textures itself, calls BeginFrame to get the
// main loop's starting state, then runs Update and Render for one time. The colours are picked so
// that a pixel tells which layer reached it, and ExpectBandsBlack checks that nothing is left
// outside the letterboxed picture.
class SceneRenderTest : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp also keeps the test body from running, so the bodies can use GL without
    // asking again.
    void SetUp() override {
        if (!ctx.ok()) GTEST_SKIP() << "no X display / GL context available";
        scenetest::StartState(window);
    }

    void BeginFrame() { scenetest::BeginSceneFrame(window); }

    static bool Black(const TestGlContext::Rgb& p) { return p.r < 8 && p.g < 8 && p.b < 8; }

    // The picture covers rows 100 to 667 of 768. Rows 99 and 668 are the band rows that touch it,
    // where an overlap of one pixel would show first.
    void ExpectBandsBlack(const char* what) {
        for (int x = 0; x < 1024; x += 37)
            for (int y : {0, 50, 99, 668, 700, 767}) {
                auto p = ctx.Pixel(x, y);
                EXPECT_TRUE(Black(p)) << what << " at " << x << "," << y << ": " << p.r << " " << p.g << " " << p.b;
            }
    }

    TestGlContext ctx;
    Display window;
    SharedAssets shared;
};

TEST_F(SceneRenderTest, IntroKeepsTheLetterboxBandsBlack) {
    IntroScene intro;
    intro.logoWindow.Set(0.0f, 5000.0f);
    intro.modelWindow.Set(5000.0f, 10000.0f);
    intro.particleWindow.Set(9800.0f, 2500.0f);
    GLuint white = SolidTexture(255, 255, 255);
    // With every texture white, anything drawn over a band shows up as bright pixels.
    shared.backgroundTexture = intro.logoTexture = intro.particleTexture = intro.skinTexture = white;
    shared.space2Texture = white;
    // The first time shows the logo pair, the second the model and the particles together.
    for (float t : {0.0f, 11000.0f}) {
        BeginFrame();
        intro.Update(t);
        intro.Render(Frame{t, shared});
        auto centre = ctx.Pixel(512, 384);
        EXPECT_GT(centre.r, 100) << "the picture itself is drawn at " << t;
        ExpectBandsBlack("intro");
    }
}

TEST_F(SceneRenderTest, StageCompositeClearsTheCornerAndShowsTheCopyOnTheInsets) {
    StageScene stage;
    stage.firstWindow.Set(15000.0f, 9000.0f);
    stage.secondWindow.Set(24000.0f, 28000.0f);
    // Only the corner picture gets red, so red on an inset must have come through the screen copy.
    GLuint red = SolidTexture(255, 0, 0);
    GLuint black = SolidTexture(0, 0, 0);
    GLuint grey = SolidTexture(60, 60, 60);
    stage.rengarenkTexture = red;  // covers the corner picture from 16000 to 22000 ms
    shared.space2Texture = black;  // the additive overlays add nothing
    shared.spaceTexture = grey;
    shared.backgroundTexture = grey;
    shared.reflectionTexture = grey;
    stage.maviTexture = grey;
    stage.creditTexture = grey;
    stage.portraitCentre = stage.portraitLeft = stage.portraitRight = grey;
    stage.screenCopyTexture = CreateRenderTexture();

    BeginFrame();
    stage.Update(19000.0f);
    stage.Render(Frame{19000.0f, shared});
    // The corner was drawn red below the band, then the whole window cleared.
    ExpectBandsBlack("stage composite");
    // The insets (lower left, upper right) show the red copy, lit twice.
    for (auto p : {ctx.Pixel(150, 768 - 250), ctx.Pixel(900, 250)}) {
        EXPECT_GT(p.r, 50);
        EXPECT_LT(p.g, 16);
        EXPECT_LT(p.b, 16);
    }
    auto between = ctx.Pixel(600, 384);
    EXPECT_TRUE(Black(between)) << between.r << " " << between.g << " " << between.b;
}

TEST_F(SceneRenderTest, StageDirectViewFillsTheBandOnly) {
    StageScene stage;
    stage.firstWindow.Set(15000.0f, 9000.0f);
    stage.secondWindow.Set(24000.0f, 28000.0f);
    GLuint white = SolidTexture(255, 255, 255);
    stage.rengarenkTexture = shared.space2Texture = shared.spaceTexture = stage.creditTexture = white;
    shared.backgroundTexture = shared.reflectionTexture = white;
    stage.screenCopyTexture = CreateRenderTexture();
    BeginFrame();
    // 30000 ms lies in the second window, which runs from 24000 to 52000.
    stage.Update(30000.0f);
    stage.Render(Frame{30000.0f, shared});
    ExpectBandsBlack("stage direct");
    auto centre = ctx.Pixel(512, 384);
    // Sums the channels, so a tint from light or material does not matter as long as they average
    // above 100.
    EXPECT_GT(centre.r + centre.g + centre.b, 300);
}

}  // namespace
