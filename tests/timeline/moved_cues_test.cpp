// The scenes and the score built once more on moved cues (moved_cues.h):
// every time they derive from a cue moves with it, and a rate over a span
// follows the span's new length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "assets/asset_fixtures.h"
#include "assets/content_shelf.h"
#include "music/music.h"
#include "scene/camera_path.h"
#include "scene/dance_scene.h"
#include "scene/intro_scene.h"
#include "scene/scene_recording.h"
#include "scene/stage_scene.h"
#include "timeline/content_files.h"
#include "timeline/cues.h"

namespace {

using scenetest::ModelDraws;

TEST(MovedCues, TheBuildPlaysOnTheMovedCues) {
    EXPECT_EQ(cue::kModelEntrance, 5000.0f);
    EXPECT_EQ(cue::kModelStep, 13500.0f);
    EXPECT_EQ(cue::kHallSlidesIn, 67500.0f);
    EXPECT_EQ(cue::kHallTurns, 74100.0f);
    EXPECT_EQ(cue::kFiguresDescend, 77600.0f);
    EXPECT_EQ(cue::kLastHit, 141300.0f);
}

// The scenes load as the show loads them (from a folder without content:
// every file is missing, the windows are set all the same) and draw
// through the recording GL.
class MovedScenes : public ::testing::Test {
protected:
    void SetUp() override {
        char previous[PATH_MAX];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(empty_.Path().c_str()), 0);
        glrec::Reset();
        shared_.Bind(shelf_);
        intro_.Bind(shelf_);
        stage_.Bind(shelf_);
        dance_.Bind(shelf_);
        for (const content::File& file : content::kFiles) shelf_.LoadBound(file);
        ASSERT_EQ(chdir(previous), 0);
    }

    // The placements of the models the scene draws at t.
    std::vector<scenetest::Placement> Models(Scene& scene, float t) {
        scenetest::BaseState();
        scene.Update(t);
        scene.Render(Frame{t, shared_});
        return ModelDraws();
    }

    fixtures::ScratchDir empty_;
    ContentShelf shelf_;
    SharedAssets shared_;
    IntroScene intro_;
    StageScene stage_;
    DanceScene dance_;
};

TEST_F(MovedScenes, TheIntroModelMovesOnFromItsStep) {
    // At rest up to the step, then on from (0, 0, -350) at 0.1 units a ms.
    auto models = Models(intro_, cue::kModelStep);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_FLOAT_EQ(float(models[0].position[1]), 25.0f);
    EXPECT_FLOAT_EQ(float(models[0].position[2]), -375.0f);
    models = Models(intro_, cue::kModelStep + 40.0f);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_FLOAT_EQ(float(models[0].position[1]), -4.0f);
    EXPECT_FLOAT_EQ(float(models[0].position[2]), -346.0f);
}

TEST_F(MovedScenes, ThePlatformRisesAndTiltsFromTheStagesCue) {
    // Halfway up, 5 of its 90 degrees round.
    auto models = Models(stage_, cue::kStageStart + 250.0f);
    ASSERT_FALSE(models.empty());
    EXPECT_FLOAT_EQ(float(models[0].position[1]), -250.0f - 200.0f);
    EXPECT_FLOAT_EQ(float(models[0].rotation[0]), 85.0f);
    // Before the rise is over a jump puts the bob back to rest.
    stage_.platformBob = 7.0f;
    std::vector<float> unseen;
    stage_.Jumped(cue::kPlatformRises.end() - 1.0f, 25, &unseen);
    EXPECT_EQ(stage_.platformBob, 0.0f);
    stage_.platformBob = 7.0f;
    stage_.Jumped(cue::kPlatformRises.end(), 25, &unseen);
    EXPECT_EQ(stage_.platformBob, 7.0f);
}

TEST_F(MovedScenes, TheHallSlidesTurnsAndComesCloserOverItsMovedSpans) {
    // The logo wall's 99 logos come first, then the hall.
    const size_t hall = 99;
    // Halfway through the 6600 ms slide: halfway in from x = 2000.
    auto models = Models(dance_, cue::kHallSlidesIn + 3300.0f);
    ASSERT_GT(models.size(), hall);
    EXPECT_NEAR(models[hall].position[0], 1000.0, 0.01);
    models = Models(dance_, cue::kHallTurns);
    ASSERT_GT(models.size(), hall);
    EXPECT_NEAR(models[hall].position[0], 0.0, 0.01);
    // Halfway through the turn: 45 degrees; halfway through the 800 ms
    // approach: halfway nearer, at z = -1200.
    models = Models(dance_, cue::kHallTurning.start + cue::kHallTurning.length / 2.0f);
    ASSERT_GT(models.size(), hall);
    EXPECT_NEAR(models[hall].rotation[0], 45.0, 0.001);
    models = Models(dance_, cue::kHallApproach + 400.0f);
    ASSERT_GT(models.size(), hall);
    EXPECT_NEAR(models[hall].position[2], -1200.0, 0.001);
}

TEST_F(MovedScenes, TheFiguresComeDownAndTheEndLogoRestsOnTheirCues) {
    Models(dance_, cue::kFiguresDescend + 6000.0f);
    EXPECT_FLOAT_EQ(dance_.figureHeight, 300.0f);
    Models(dance_, cue::kFiguresLand);
    EXPECT_FLOAT_EQ(dance_.figureHeight, 0.0f);

    auto models = Models(dance_, cue::kEndPicture + 1875.0f);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_FLOAT_EQ(float(models[0].position[1]), 400.0f - 187.5f);
    EXPECT_FLOAT_EQ(float(models[0].position[2]), 187.5f - 750.0f);
    models = Models(dance_, cue::kLogoSettles);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_FLOAT_EQ(float(models[0].position[1]), 25.0f);
    EXPECT_FLOAT_EQ(float(models[0].position[2]), -375.0f);
}

TEST(MovedCues, TheCameraPathStartsAtTheArrival) {
    EXPECT_EQ(CameraPathIndex(cue::kHallArrival - 1.0f), 0);
    EXPECT_EQ(CameraPathIndex(cue::kHallArrival + 10.0f * cue::kCameraRecordMs), 10);
}

// The notes of one instrument that start exactly at ms.
int NotesAt(const std::vector<bake::music::Note>& notes, bake::music::Inst inst, double ms) {
    int count = 0;
    for (const bake::music::Note& note : notes)
        if (note.inst == inst && note.ms == ms) ++count;
    return count;
}

TEST(MovedCues, TheMusicsHitsMoveWithTheirCues) {
    using bake::music::Inst;
    const std::vector<bake::music::Note> notes = bake::music::BuildScore();
    struct Hit {
        float moved;
        double where;  // where it stands in the show
    };
    const Hit hits[] = {
        {cue::kStageStart, 15000.0},     {cue::kCredits, 24000.0},     {cue::kDanceStart, 50000.0},
        {cue::kHallSlidesIn, 67000.0},   {cue::kFiguresDescend, 76300.0}, {cue::kFiguresLand, 88300.0},
        {cue::kDanceBegins, 92000.0},    {cue::kCutToTheStack, 97160.0}, {cue::kCutToTheRig, 107760.0},
        {cue::kCutAbove, 115080.0},      {cue::kCutNear, 122480.0},    {cue::kLogoSettles, 136750.0},
        {cue::kLastHit, 140000.0},
    };
    for (const Hit& hit : hits) {
        EXPECT_EQ(NotesAt(notes, Inst::Crash, hit.moved), 1) << hit.moved;
        EXPECT_EQ(NotesAt(notes, Inst::Crash, hit.where), 0) << hit.where;
    }
    // The riser under the turning and approaching hall stops a sixteenth
    // before the hit it leads into, 200 ms later than the show's.
    bool riser = false;
    for (const bake::music::Note& note : notes) {
        if (note.inst != Inst::Riser || note.ms != cue::kHallTurns) continue;
        riser = true;
        EXPECT_EQ(note.lenMs, cue::kFiguresDescend - cue::kHallTurns - 125.0f);
    }
    EXPECT_TRUE(riser);
}

}  // namespace
