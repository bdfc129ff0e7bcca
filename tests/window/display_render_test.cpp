// Display on real GL under Xvfb: the loading screen's band and its progress
// revealed from the bottom, the letterboxed 3D band, and the state the 2D
// mode hands back. Frames are read from the back buffer just before the swap.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform_window.h"
#include "shell/show.h"
#include "shell/fake_audio.h"
#include "scene/scene_toolkit.h"

namespace {

struct Rgb {
    int r, g, b;
};

class WindowRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no X display";
        DisplayDescription description;
        description.mode = platform::WindowMode::Windowed;
        description.caption = "Zelvane 06";
        description.className = "Zazud Test Quorvel";
        ASSERT_TRUE(show.display.Create(description));
        pixels.resize(1024 * 768 * 3);
    }
    void TearDown() override {
        if (show.display.window) show.display.Destroy();
    }

    // Reads the finished frame from the back buffer, before it is shown.
    void Grab() {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
    void LoadingScreen(float progress) {
        show.DrawLoadingScreen(progress);
        show.display.FinishFrame();
        Grab();
        show.display.Present();
    }

    // The grabbed frame's pixel at x, y from the top.
    Rgb At(int x, int yFromTop) const {
        const size_t i = (static_cast<size_t>(767 - yFromTop) * 1024 + static_cast<size_t>(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    // A texture whose lower half is red and upper half green (t = 0 is the
    // bottom row), or one plain colour.
    GLuint MakeTexture(bool twoHalves, Rgb plain = {0, 0, 255}) {
        std::vector<uint8_t> texels(8 * 8 * 3);
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                uint8_t* p = &texels[static_cast<size_t>((row * 8 + col) * 3)];
                Rgb c = twoHalves ? (row < 4 ? Rgb{255, 0, 0} : Rgb{0, 255, 0}) : plain;
                p[0] = static_cast<uint8_t>(c.r);
                p[1] = static_cast<uint8_t>(c.g);
                p[2] = static_cast<uint8_t>(c.b);
            }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, 8, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return name;
    }

    static bool Near(Rgb a, Rgb b) {
        return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
    }

    FakeAudio audio;
    Options options;
    Show show{PlanRun(options, true), &audio};
    std::vector<uint8_t> pixels;
};

const Rgb kBlack{0, 0, 0}, kBlue{0, 0, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kWhite{255, 255, 255};

}  // namespace

TEST_F(WindowRender, LoadingScreenBandAndProgressFromTheBottom) {
    show.noloadTexture = MakeTexture(false, kBlue);
    show.loadedTexture = MakeTexture(true);

    LoadingScreen(0.0f);
    EXPECT_TRUE(Near(At(512, 139), kBlack));  // above the band
    EXPECT_TRUE(Near(At(512, 140), kBlue));   // the band: rows 140 to 667
    EXPECT_TRUE(Near(At(0, 400), kBlue));
    EXPECT_TRUE(Near(At(1023, 667), kBlue));
    EXPECT_TRUE(Near(At(512, 668), kBlack));  // 100 rows below stay black

    // Half way: the lit picture's own lower half, at the band's scale,
    // covers the band's lower half.
    LoadingScreen(264.0f);
    EXPECT_TRUE(Near(At(512, 402), kBlue));
    EXPECT_TRUE(Near(At(512, 405), kRed));
    EXPECT_TRUE(Near(At(512, 667), kRed));
    EXPECT_TRUE(Near(At(512, 668), kBlack));

    // Full: the whole lit picture, green above red.
    LoadingScreen(528.0f);
    EXPECT_TRUE(Near(At(512, 142), kGreen));
    EXPECT_TRUE(Near(At(512, 400), kGreen));
    EXPECT_TRUE(Near(At(512, 410), kRed));
}

TEST_F(WindowRender, TheThreeDPictureFillsTheLetterboxedBand) {
    show.display.BeginFrame(true);
    show.display.ResetPerspective();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);  // far larger than the view at z = -100
    glVertex3f(-1000, -1000, -100);
    glVertex3f(1000, -1000, -100);
    glVertex3f(1000, 1000, -100);
    glVertex3f(-1000, 1000, -100);
    glEnd();
    Set2DMode(1);
    Set2DMode(0);
    show.display.FinishFrame();
    Grab();
    show.display.Present();
    EXPECT_TRUE(Near(At(512, 99), kBlack));
    EXPECT_TRUE(Near(At(512, 100), kWhite));
    EXPECT_TRUE(Near(At(0, 384), kWhite));
    EXPECT_TRUE(Near(At(1023, 667), kWhite));
    EXPECT_TRUE(Near(At(512, 668), kBlack));
}

TEST_F(WindowRender, LeavingTwoDModeRestoresTheFrameState) {
    show.display.ResetPerspective();
    GLdouble before[16], after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    glEnable(GL_BLEND);
    Set2DMode(1);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    Set2DMode(2);  // not a mode: changes nothing
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_COLOR_MATERIAL);
    glColor3f(0.2f, 0.3f, 0.4f);
    Set2DMode(0);

    glGetDoublev(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(after[i], before[i]);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint viewport[4], mode = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[2], 1.0f);
}
