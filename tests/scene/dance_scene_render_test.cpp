// Read-back render test of the dance scene on real GL (Xvfb in CI): the grey
// copy of the middle of the view, frozen over the letterbox by the end
// picture, upright and grey, with the bands outside it black.
#include <gtest/gtest.h>

#include <cstdlib>

#include "scene/dance_scene.h"
#include "scene/scene_frame.h"
#include "window/display.h"
#include "window/texture_upload.h"
#include "support/gl_test_context.h"

namespace {

class DanceRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ctx.ok()) GTEST_SKIP() << "no X display / GL context available";
        scenetest::StartState(window);
        scene.titleWindow.Set(53000.0f, 14000.0f);
        scene.hallWindow.Set(67000.0f, 83000.0f);
        scene.screenTexture = CreateRenderTexture();
        black = SolidTexture(0, 0, 0);
        shared.spaceTexture = shared.space2Texture = black;
    }

    // What the main loop does before a scene, then a picture standing in for
    // the hall: the window's rows (GL, bottom-up) from `split` to the top in
    // `top`, the rest in `bottom` (the scissor, not the viewport, bounds a clear).
    void BeginFrame(const uint8_t top[3], const uint8_t bottom[3], int split) {
        scenetest::BeginSceneFrame(window);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, split, 1024, 768 - split);
        glClearColor(top[0] / 255.0f, top[1] / 255.0f, top[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 0, 1024, split);
        glClearColor(bottom[0] / 255.0f, bottom[1] / 255.0f, bottom[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }

    static bool Grey(const TestGlContext::Rgb& p) {
        return std::abs(p.r - p.g) <= 3 && std::abs(p.g - p.b) <= 3;
    }

    // Rows from the top of the window: the letterboxed view is 100 .. 667.
    void ExpectFrozenCopy(const char* what) {
        for (int x = 16; x < 1024; x += 67) {
            for (int y : {0, 50, 99, 668, 720, 767}) {
                auto p = ctx.Pixel(x, y);
                EXPECT_TRUE(p.r < 8 && p.g < 8 && p.b < 8) << what << ": band at " << x << "," << y;
            }
            for (int y : {130, 250, 360}) {
                auto p = ctx.Pixel(x, y);
                EXPECT_TRUE(Grey(p)) << what << " at " << x << "," << y << ": " << p.r << " " << p.g << " " << p.b;
                EXPECT_GT(p.r, 20) << what << ": the bright half of the copy belongs at the top, " << x << "," << y;
            }
            for (int y : {420, 540, 650}) {
                auto p = ctx.Pixel(x, y);
                EXPECT_LT(p.r, 8) << what << ": the dark half of the copy belongs at the bottom, " << x << "," << y;
            }
        }
    }

    TestGlContext ctx;
    Display window;
    DanceScene scene;
    SharedAssets shared;  // the logo model empty: nothing flies in over the picture
    GLuint black = 0;
};

TEST_F(DanceRenderTest, EndPictureFreezesTheLastGreyCopyUprightOverTheView) {
    // The last dance frame: a pink upper half and a black lower half of the
    // copied middle (window rows 150 .. 661, split at 406).
    const uint8_t pink[3] = {220, 40, 120};
    const uint8_t dark[3] = {0, 0, 0};
    BeginFrame(pink, dark, 406);
    scene.Update(133000.0f);
    scene.Render(Frame{133000.0f, shared});
    ExpectFrozenCopy("at 133000");

    // Later frames copy nothing: whatever the view holds, the picture stays.
    const uint8_t green[3] = {0, 200, 0};
    BeginFrame(dark, green, 700);
    scene.Update(140000.0f);
    scene.Render(Frame{140000.0f, shared});
    ExpectFrozenCopy("at 140000");
}

}  // namespace
