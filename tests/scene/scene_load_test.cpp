// Loading the intro and stage scenes from the baked content (recording GL),
// as the show does: the scene and the shared assets bind their rows, the
// content table loads in its order; every file lands in its member, in that
// order, and the windows are set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "assets/content_shelf.h"
#include "scene/intro_scene.h"
#include "scene/stage_scene.h"
#include "window/display.h"
#include "support/gl_recorder.h"
#include "support/test_io.h"
#include "timeline/content_files.h"

namespace {

class SceneLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dir = BuildDir();
        if (access((dir + "/veri/model/nota.bin").c_str(), R_OK) != 0 ||
            access((dir + "/veri/resim/uzay.jpg").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no baked content under " << dir << "/veri";
        ASSERT_EQ(chdir(dir.c_str()), 0);
        glrec::Reset();  // texture names count from 1 again
    }
    // Binds the shared rows and the scene's, and loads the table.
    void Load(Scene& scene) {
        shared.Bind(shelf);
        scene.Bind(shelf);
        for (const content::File& file : content::kFiles) shelf.LoadBound(file);
    }
    ContentShelf shelf;
    SharedAssets shared;
};

TEST_F(SceneLoadTest, IntroLoadsItsPicturesInOrderAndBothModels) {
    IntroScene intro;
    Load(intro);
    EXPECT_EQ(intro.particleTexture, 1u);
    EXPECT_EQ(intro.logoTexture, 2u);
    EXPECT_EQ(intro.skinTexture, 3u);
    EXPECT_EQ(shared.backgroundTexture, 4u);
    EXPECT_GT(shared.noteModel.objectCount, 0);
    EXPECT_GT(shared.logoModel.objectCount, 0);
    EXPECT_EQ(intro.logoWindow.start, 0.0f);
    EXPECT_EQ(intro.logoWindow.length, 5000.0f);
    EXPECT_EQ(intro.modelWindow.start, 5000.0f);
    EXPECT_EQ(intro.modelWindow.length, 10000.0f);
    EXPECT_EQ(intro.particleWindow.start, 9800.0f);
    EXPECT_EQ(intro.particleWindow.length, 2500.0f);
}

TEST_F(SceneLoadTest, StageLoadsItsPicturesInOrderModelsWindowsAndTheCopyTarget) {
    StageScene stage;
    Load(stage);
    // The copy target is made as the scene binds; then the pictures in the
    // table's order, the intro's shared background first.
    EXPECT_EQ(stage.screenCopyTexture, 1u);
    EXPECT_EQ(shared.backgroundTexture, 2u);
    EXPECT_EQ(stage.portraitCentre, 3u);
    EXPECT_EQ(stage.portraitLeft, 4u);
    EXPECT_EQ(stage.portraitRight, 5u);
    EXPECT_EQ(shared.spaceTexture, 6u);
    EXPECT_EQ(shared.space2Texture, 7u);
    EXPECT_EQ(stage.maviTexture, 8u);
    EXPECT_EQ(stage.rengarenkTexture, 9u);
    EXPECT_EQ(stage.creditTexture, 10u);
    for (const MeshModel* m : {&stage.platformModel, &stage.hoparlorModel, &stage.monitorModel, &stage.yerModel,
                               &stage.camModel, &stage.sallaModel, &stage.sorModel})
        EXPECT_GT(m->objectCount, 0);
    EXPECT_EQ(stage.firstWindow.start, 15000.0f);
    EXPECT_EQ(stage.firstWindow.length, 9000.0f);
    EXPECT_EQ(stage.secondWindow.start, 24000.0f);
    EXPECT_EQ(stage.secondWindow.length, 28000.0f);
    EXPECT_EQ(stage.platformBob, 0.0f);
}

}  // namespace
