// The show's spine through the recording GL: the scene table, the show
// states and the end, Escape one frame late, the letterbox projection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "input/fake_input_devices.h"
#include "shell/fake_audio.h"
#include "shell/show.h"
#include "support/gl_recorder.h"
#include "scene/scene_toolkit.h"
#include "timeline/content_files.h"

namespace {

std::string Name(const SceneRow* row) { return row ? row->name : "none"; }

class ShowSpine : public ::testing::Test {
protected:
    void SetUp() override {
        glrec::Reset();
        ASSERT_TRUE(show.input.Create(&devices).clean());
        show.music.Start();
    }

    // Runs one frame; returns the scene it drew ("none" for none).
    std::string Frame(uint32_t positionMs) {
        audio.channel.position = positionMs;
        glrec::ClearLog();
        show.RunFrame();
        return Name(show.lastScene());
    }

    FakeInputDevices devices;
    FakeAudio audio;
    Options options;
    Show show{PlanRun(options, true), &audio};
};

}  // namespace

TEST_F(ShowSpine, SceneTableHasInclusiveEndsAndNoSceneForNotANumber) {
    struct Case {
        float t;
        const char* scene;
    } cases[] = {
        {-1.0f, "intro"},      {0.0f, "intro"},
        {15000.0f, "intro"},   {15000.001f, "stage"},
        {50000.0f, "stage"},   {50000.004f, "dance"},
        {150000.0f, "dance"},  {150000.02f, "none"},
        {std::numeric_limits<float>::quiet_NaN(), "none"},
        {std::numeric_limits<float>::infinity(), "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(Name(show.ChooseScene(c.t)), c.scene) << c.t;
}

TEST_F(ShowSpine, TheLoadingBarStepsFollowTheTable) {
    // 100 pixels once the font is in, then each scene's share of the bar.
    EXPECT_EQ(show.LoadingSteps(), (std::vector<float>{100.0f, 300.0f, 520.0f}));
    float end = 100.0f;
    for (const SceneRow& row : show.scenes) end += row.loading;
    EXPECT_EQ(end, 528.0f) << "the full bar once the last scene is in";
}

TEST_F(ShowSpine, EveryFileOfTheContentTableHasAnOwnerThatBindsIt) {
    show.BindContent();
    for (const content::File& file : content::kFiles) {
        // The music is the player's: it opens the track itself.
        if (file.kind == content::Kind::Music) continue;
        EXPECT_TRUE(show.shelf.Bound(file.name)) << file.name << " (" << file.owner << ")";
        const bool sceneRow = std::string(file.owner) != content::kShell && std::string(file.owner) != content::kShared;
        if (!sceneRow) continue;
        bool scene = false;
        for (const SceneRow& row : show.scenes) scene = scene || std::string(row.name) == file.owner;
        EXPECT_TRUE(scene) << file.name << ": no scene named " << file.owner;
    }
}

TEST_F(ShowSpine, TheEndFrameThenTwoClearedFramesThenQuit) {
    EXPECT_EQ(Frame(142999), "dance");
    EXPECT_EQ(show.state(), Show::State::Playing);

    // The frame that reaches 143000 still shows the dance scene.
    EXPECT_EQ(Frame(143000), "dance");
    EXPECT_EQ(show.state(), Show::State::Ending);
    EXPECT_FALSE(show.quitPosted());

    // Ending: cleared, no projection call, no scene.
    EXPECT_EQ(Frame(143020), "none");
    EXPECT_EQ(show.state(), Show::State::Closing);
    EXPECT_EQ(glrec::Count("gluPerspective"), 0u) << glrec::Dump();
    EXPECT_EQ(show.showTime(), 143000.0f);  // the clock stays
    EXPECT_FALSE(show.quitPosted());

    // Closing: the full-window projection with the near far plane, then quit.
    EXPECT_EQ(Frame(143040), "none");
    EXPECT_TRUE(show.quitPosted());
    const size_t viewport = glrec::Next("glViewport");
    ASSERT_LT(viewport, glrec::Calls().size());
    EXPECT_EQ(glrec::Calls()[viewport].args, (std::vector<double>{0, 0, 1024, 768}));
    const size_t perspective = glrec::Next("gluPerspective");
    ASSERT_LT(perspective, glrec::Calls().size());
    EXPECT_EQ(glrec::Calls()[perspective].args[3], 2500.0);
    // Every frame is presented: cleared and finished.
    EXPECT_EQ(glrec::Count("glFinish"), 1u);
}

TEST_F(ShowSpine, PlayingFramesUseTheLetterboxedProjection) {
    Frame(30000);
    const size_t viewport = glrec::Next("glViewport");
    ASSERT_LT(viewport, glrec::Calls().size());
    EXPECT_EQ(glrec::Calls()[viewport].args, (std::vector<double>{0, 100, 1024, 568}));
    const size_t perspective = glrec::Next("gluPerspective");
    ASSERT_LT(perspective, glrec::Calls().size());
    const std::vector<double>& args = glrec::Calls()[perspective].args;
    EXPECT_EQ(args[0], 45.0);
    EXPECT_NEAR(args[1], 1024.0 / 768.0, 1e-6);  // the window's aspect, not the band's
    EXPECT_EQ(args[2], 10.0);
    EXPECT_EQ(args[3], 5000.0);
    // Colour and depth are cleared first.
    const size_t clear = glrec::Next("glClear");
    ASSERT_LT(clear, viewport);
    EXPECT_EQ(glrec::Calls()[clear].args[0], static_cast<double>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

TEST_F(ShowSpine, EscapeQuitsOneFrameLateAndThatFrameIsStillDrawn) {
    Frame(1000);
    devices.KeyDown(0x01);  // Escape, seen by the next frame's poll
    EXPECT_EQ(Frame(1016), "intro");
    EXPECT_FALSE(show.quitPosted());
    EXPECT_EQ(Frame(1033), "intro");  // posts the quit, still drawn
    EXPECT_TRUE(show.quitPosted());
    EXPECT_EQ(glrec::Count("glFinish"), 1u);
}

TEST_F(ShowSpine, CloseMessagePostsQuitAndSizeResetsTheProjection) {
    platform::WindowEvent size;
    size.type = platform::WindowEvent::kSize;
    glrec::ClearLog();
    show.HandleWindowEvent(size);
    EXPECT_EQ(glrec::Count("gluPerspective"), 1u);
    EXPECT_FALSE(show.quitPosted());
    platform::WindowEvent close;
    close.type = platform::WindowEvent::kClose;
    show.HandleWindowEvent(close);
    EXPECT_TRUE(show.quitPosted());
}

TEST(PointInRect, StrictOnEveryEdge) {
    struct Case {
        float px, py;
        bool inside;
    } cases[] = {
        {51, 681, true},  {949, 769, true}, {50, 700, false}, {950, 700, false},
        {500, 680, false}, {500, 770, false}, {50.001f, 680.001f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInRect(50, 680, 900, 90, c.px, c.py), c.inside) << c.px << "," << c.py;
}
