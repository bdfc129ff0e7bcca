// The dance scene's frames, through the recording GL: which layers each
// stretch draws and where, the camera switch, the figures and their
// choreography, the square columns and their flicker, the screen copy, the
// end picture, and the state the scene leaves.
#include "scene/dance_scene.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "assets/asset_fixtures.h"
#include "assets/content_shelf.h"
#include "scene/camera_path.h"
#include "scene/scene_recording.h"
#include "support/test_io.h"
#include "timeline/content_files.h"
#include "timeline/cues.h"

namespace {

using scenetest::ModelDraws;
using scenetest::Quads;
using scenetest::QuadsWithTexture;

// Arbitrary texture ids, distinct from one another. The tests run on the recording GL, so nothing
// is uploaded, and an id only has to tell apart which picture a recorded quad or model was drawn
// with.
constexpr GLuint kUzay = 41, kUzay2 = 42, kRobocop = 43, kRobocopMask = 44, kZolt = 45, kZoltMask = 46,
                 kRenks = 47, kScreen = 48, kTheEnd = 49;

// Models are told apart by their first vertex: x = 1000 x id.
enum ModelId { kMekan = 1, kBoru = 2, kDansalan = 3, kDanscam = 4, kEkran = 5, kLogo = 6 };

// Figure f's frame k has its first vertex at x = 10000 k + 100 f.
const int kFrameCounts[DanceScene::kFigureCount] = {30, 30, 25, 20, 12, 16, 10};

// One recorded model draw with its identity decoded. Exactly one of `model` and `figure` is set
// and the other stays -1, which is what the filters below test for.
struct Drawn {
    int model = -1;   // ModelId, or -1 for a figure
    int figure = -1;  // DanceScene::Figure, or -1 for a model
    int frame = -1;
    scenetest::Placement at;
};

// Turns the recorded model draws into `Drawn` entries, in drawing order, by reading the id that
// the fixtures hide in the first vertex's x. The tests rely on that order when they index the
// result.
std::vector<Drawn> Draws() {
    std::vector<Drawn> out;
    for (const scenetest::Placement& p : ModelDraws()) {
        Drawn d;
        d.at = p;
        // A primitive without vertices carries no id, and reading its first vertex would run off
        // the end.
        if (p.primitive->vertices.empty()) continue;
        const int x = static_cast<int>(std::lround(p.primitive->vertices[0].position[0]));
        // Figure 0's frame 0 has x = 0, which is a multiple of 1000 but gives id 0, below kMekan,
        // so it falls through to the figures. Figure 0's frame 1 has x = 10000, which gives 10,
        // above kLogo.
        if (x % 1000 == 0 && x / 1000 >= kMekan && x / 1000 <= kLogo && x < 10000) {
            d.model = x / 1000;
        } else {
            // For example x = 30200 gives 200 / 100 = figure 2 and 30200 / 10000 = frame 3. This
            // works for stored frames; a blend between two frames gives an x that decodes to
            // neither.
            d.figure = (x % 10000) / 100;
            d.frame = x / 10000;
        }
        out.push_back(d);
    }
    return out;
}

std::vector<Drawn> DrawsOf(int model) {
    std::vector<Drawn> out;
    for (const Drawn& d : Draws())
        if (d.model == model) out.push_back(d);
    return out;
}

// Models have figure -1 and drop out here, so the result is the figures of the frame in drawing
// order.
std::vector<Drawn> Figures() {
    std::vector<Drawn> out;
    for (const Drawn& d : Draws())
        if (d.figure >= 0) out.push_back(d);
    return out;
}

// The squares of the helix columns: the only quads drawn with the depth mask off.
std::vector<scenetest::Quad> ColumnSquares() {
    // Recognised by render state rather than by texture, so another quad drawn with depth writes
    // off would be counted as a column square too.
    std::vector<scenetest::Quad> out;
    for (const auto& q : Quads())
        if (!q.primitive->state.depthMask) out.push_back(q);
    return out;
}

// The big space squares: half-size 2000 at z = -1950.
std::vector<scenetest::Quad> SpaceSquares() {
    // The exact comparisons hold because both numbers are whole and so are exact in float and
    // double. The backdrop and the closing square both match, and one frame can return two.
    std::vector<scenetest::Quad> out;
    for (const auto& q : Quads())
        if (q.halfWidth == 2000.0 && q.position[2] == -1950.0) out.push_back(q);
    return out;
}

// The numbered content files are written once for the whole suite, while every test gets its own
// scene and loads the files into it. State such as loopCount or smooth therefore does not leak
// between tests, but does carry over from one Render to the next within a test.
class DanceSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new fixtures::ScratchDir();
        for (int id = kMekan; id <= kLogo; ++id)
            dir_->Write("model" + std::to_string(id) + ".bin", fixtures::MeshFile({fixtures::NumberedObject(id, 3)}));
        // One file per figure, with as many frames as kFrameCounts says. The expected frames and
        // loop counts in the tests below follow from those lengths, so a changed count moves them.
        for (int f = 0; f < DanceScene::kFigureCount; ++f) {
            std::vector<fixtures::AnimFrameData> frames;
            for (int k = 0; k < kFrameCounts[f]; ++k) frames.push_back({fixtures::NumberedAnimObject(k, f, 3)});
            dir_->Write("figure" + std::to_string(f) + ".abin", fixtures::AnimationFile(frames));
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string Model(int id) { return dir_->File("model" + std::to_string(id) + ".bin"); }

    // A failed ASSERT here keeps the test body from running, so no test works on a half-loaded
    // scene. The textures are plain ids set by hand, and the windows are given as start and
    // length: the title runs from 53000 for 14000 ms, up to 67000.
    void SetUp() override {
        ASSERT_TRUE(scene.mekanModel.Load(Model(kMekan).c_str()));
        ASSERT_TRUE(scene.boruModel.Load(Model(kBoru).c_str()));
        ASSERT_TRUE(scene.dansalanModel.Load(Model(kDansalan).c_str()));
        ASSERT_TRUE(scene.danscamModel.Load(Model(kDanscam).c_str()));
        ASSERT_TRUE(scene.ekranModel.Load(Model(kEkran).c_str()));
        ASSERT_TRUE(logo.Load(Model(kLogo).c_str()));
        for (int f = 0; f < DanceScene::kFigureCount; ++f)
            ASSERT_TRUE(scene.figures[f].Load(dir_->File("figure" + std::to_string(f) + ".abin").c_str()));
        scene.titleWindow.Set(53000.0f, 14000.0f);
        scene.hallWindow.Set(67000.0f, 83000.0f);
        scene.robocopTexture = kRobocop;
        scene.robocopMaskTexture = kRobocopMask;
        scene.zoltTexture = kZolt;
        scene.zoltMaskTexture = kZoltMask;
        scene.renksTexture = kRenks;
        scene.screenTexture = kScreen;
        scene.theEndTexture = kTheEnd;
        shared.spaceTexture = kUzay;
        shared.space2Texture = kUzay2;
    }

    // Draws one frame as the tests see it. BaseState comes first so that the counts read back
    // afterwards belong to this frame alone; Update then gets the same time as Render. Times need
    // not follow one another, and most tests jump.
    void Render(float t) {
        scenetest::BaseState();
        scene.Update(t);
        scene.Render(Frame{t, shared});
    }

    static fixtures::ScratchDir* dir_;
    SharedAssets shared;
    // An alias into `shared`, so loading it in SetUp fills the model that each Frame hands to the
    // scene.
    MeshModel& logo = shared.logoModel;
    DanceScene scene;
};

fixtures::ScratchDir* DanceSceneTest::dir_ = nullptr;

// ---- layers by show time ----------------------------------------------------

TEST_F(DanceSceneTest, EachStretchDrawsItsLayers) {
    // One row per moment, with the layers expected in it. The half milliseconds sit just past a
    // boundary to show which side owns it: at 67000 the title is still drawn while the hall
    // already is, and at 67000.5 the title is gone. Likewise 133000 has both the hall and the end
    // picture.
    struct Case {
        float t;
        bool wall, masked, backdrop, hall, closing, title, end;
    };
    const Case cases[] = {
        // t          wall   masked backdrop hall   closing title  end
        {50000.5f, true, false, true, false, false, false, false},
        {53000.0f, true, true, true, false, false, true, false},
        {66999.0f, true, true, true, false, false, true, false},
        {67000.0f, true, true, true, true, true, true, false},
        {67000.5f, true, false, true, true, true, false, false},
        {76300.0f, true, false, true, true, true, false, false},
        {76300.5f, false, false, false, true, true, false, false},
        {120000.0f, false, false, false, true, true, false, false},
        {133000.0f, false, false, false, true, true, false, true},
        {143000.0f, false, false, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        Render(c.t);
        // The wall is 11 x 9 = 99 logos and the end picture has a single one. The two do not meet
        // in any row, so one expression covers both.
        EXPECT_EQ(DrawsOf(kLogo).size(), c.wall ? 99u : (c.end ? 1u : 0u)) << c.t;
        EXPECT_EQ(QuadsWithTexture(kRobocop).size(), c.masked ? 1u : 0u) << c.t;
        EXPECT_EQ(QuadsWithTexture(kZolt).size(), c.title ? 1u : 0u) << c.t;
        EXPECT_EQ(DrawsOf(kMekan).size(), c.hall ? 1u : 0u) << c.t;
        EXPECT_EQ(glrec::Count("glOrtho"), c.end ? 1u : 0u) << c.t;
        // Backdrop and closing square have the same size and place, so they can only be counted
        // together: 1 at 66999, 2 from 67000 to 76300, and 1 again once the backdrop stops.
        EXPECT_EQ(SpaceSquares().size(), (c.backdrop ? 1u : 0u) + (c.closing ? 1u : 0u)) << c.t;
        // Both squares add their colour to what is already there (GL_ONE, GL_ONE), unlit and with
        // generated texture coordinates.
        for (const auto& q : SpaceSquares()) {
            EXPECT_EQ(q.primitive->state.texture2D, kUzay2);
            EXPECT_TRUE(q.primitive->state.SphereMap());
            EXPECT_EQ(q.primitive->state.blendSrc, static_cast<GLenum>(GL_ONE));
            EXPECT_EQ(q.primitive->state.blendDst, static_cast<GLenum>(GL_ONE));
            EXPECT_FALSE(q.primitive->state.IsEnabled(GL_LIGHTING));
        }
        // The scene hands back texture generation off, depth writes on,
        // blending off and balanced matrix stacks.
        const glrec::State& s = glrec::Current();
        EXPECT_FALSE(s.SphereMap()) << c.t;
        EXPECT_TRUE(s.depthMask) << c.t;
        EXPECT_FALSE(s.IsEnabled(GL_BLEND)) << c.t;
        EXPECT_EQ(s.projection.size(), 1u) << c.t;
        EXPECT_EQ(s.modelview.size(), 1u) << c.t;
        EXPECT_EQ(glrec::StackErrors(), 0) << c.t;
    }
}

TEST_F(DanceSceneTest, LogoWallElevenColumnsOfNineSpinningOppositeWays) {
    const float t = 60000.0f;
    Render(t);
    auto logos = DrawsOf(kLogo);
    ASSERT_EQ(logos.size(), 99u);
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 8; ++j) {
            // Columns are the outer loop of the drawing, nine logos each, so i = 1, j = 2 is entry
            // 11 at (-200, 80, -500).
            const scenetest::Placement& p = logos[static_cast<size_t>(9 * i + j)].at;
            EXPECT_EQ(p.position, (std::array<double, 3>{-250.0 + 50 * i, 180.0 - 50 * j, -500.0}));
            // At 60000 the angle is 2400 degrees, positive for odd columns and negative for even
            // ones.
            EXPECT_FLOAT_EQ(static_cast<float>(p.rotation[0]), (i % 2 ? 1.0f : -1.0f) * t * 0.04f);
            EXPECT_EQ(p.rotation[1], 1.0);
            // The float literals matter: the recorded scale is a float widened to double, and a
            // double 0.2 would not compare equal to it.
            EXPECT_EQ(p.scale, (std::array<double, 3>{0.2f, 0.2f, 0.2f}));
            EXPECT_TRUE(p.primitive->state.SphereMap());
            EXPECT_EQ(p.primitive->state.texture2D, kUzay2);
        }
    }
}

TEST_F(DanceSceneTest, MaskedPictureCirclesAndTitleSlides) {
    const float t = 60000.0f;
    Render(t);
    // The angle is in radians, about 100 at t = 60000. The viewport origin is then 50 x sin(100) =
    // -25.3 and 50 x cos(100) = 43.1, cut to (-25, 43) by the cast, which rounds towards zero.
    const float alpha = t * 0.0016666667f;
    auto mask = QuadsWithTexture(kRobocopMask);
    auto picture = QuadsWithTexture(kRobocop);
    ASSERT_EQ(mask.size(), 1u);
    ASSERT_EQ(picture.size(), 1u);
    const glrec::State& m = mask[0].primitive->state;
    EXPECT_EQ(m.viewport, (std::array<int, 4>{static_cast<int>(50.0f * std::sin(alpha)),
                                              static_cast<int>(50.0f * std::cos(alpha)), 500, 600}));
    // GL_DST_COLOR with GL_ZERO multiplies the picture on the screen by the mask, so black parts
    // of the mask cut a hole and white parts leave it as it was.
    EXPECT_EQ(m.blendSrc, static_cast<GLenum>(GL_DST_COLOR));
    EXPECT_EQ(m.blendDst, static_cast<GLenum>(GL_ZERO));
    EXPECT_FALSE(m.IsEnabled(GL_LIGHTING));
    EXPECT_EQ(mask[0].position, (std::array<double, 3>{-50, 70, -600}));
    EXPECT_EQ(mask[0].halfWidth, 250.0);
    EXPECT_EQ(mask[0].halfHeight, 200.0);
    EXPECT_EQ(picture[0].primitive->state.blendSrc, static_cast<GLenum>(GL_SRC_COLOR));
    EXPECT_EQ(picture[0].primitive->state.blendDst, static_cast<GLenum>(GL_ONE));
    // The order is part of the effect: the mask has to darken its area before the picture is added
    // on top. The other way round it would darken the picture as well.
    EXPECT_LT(mask[0].primitive->beginCall, picture[0].primitive->beginCall);

    auto title = QuadsWithTexture(kZolt);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].primitive->state.viewport, (std::array<int, 4>{550, 350, 350, 350}));
    // The title moves left by 0.1 units a millisecond: 7000 ms after its start it is at 600 - 700
    // = -100.
    EXPECT_FLOAT_EQ(static_cast<float>(title[0].position[0]), 600.0f - (t - 53000.0f) * 0.1f);
    EXPECT_EQ(title[0].halfWidth, 220.0);
    EXPECT_EQ(QuadsWithTexture(kZoltMask).size(), 1u);
    // The title is the last thing drawn.
    EXPECT_GT(title[0].primitive->beginCall, SpaceSquares().back().primitive->beginCall);
}

// ---- the hall -----------------------------------------------------------------

TEST_F(DanceSceneTest, HallSlidesInTurnsApproachesThenRests) {
    // One row per moment of the hall's entrance. `models` counts the five hall models together:
    // two while it slides in, all five in the rows from 74350 on.
    struct Case {
        float t;
        float x, z, angle;
        size_t models;  // hall models drawn
    };
    // The hall slides from x = 2000 to 0 in 6000 ms, turns from 90 degrees to 0 in 2700 ms (45
    // left at 74350), then comes one unit nearer each millisecond, from -1200 at 76000 to -900 at
    // 76300. The expected values stay written as float sums because EXPECT_FLOAT_EQ allows 4 ULPs,
    // which is next to nothing for a result close to zero.
    const Case cases[] = {
        {67000.0f, 2000.0f, -1500.0f, 90.0f, 2},
        {70000.0f, 2000.0f - 3000.0f * 0.33333334f, -1500.0f, 90.0f, 2},
        {73000.0f, 2000.0f - 6000.0f * 0.33333334f, -1500.0f, 90.0f, 2},
        {74350.0f, 0.0f, -1500.0f, 90.0f - 1350.0f * 0.033333335f, 5},
        {75700.0f, 0.0f, -1500.0f, 90.0f - 2700.0f * 0.033333335f, 5},
        {76000.0f, 0.0f, -1200.0f, 0.0f, 5},
        {76300.0f, 0.0f, -900.0f, 0.0f, 5},
        {76300.5f, 0.0f, -1000.0f, 0.0f, 5},
    };
    for (const Case& c : cases) {
        Render(c.t);
        auto mekan = DrawsOf(kMekan);
        ASSERT_EQ(mekan.size(), 1u) << c.t;
        const auto& p = mekan[0].at;
        // Until 76300 the hall bobs by up to 25 units around -150; after that it stands at -150
        // exactly.
        const float y = c.t > 76300.0f ? -150.0f : 25.0f * std::sin(c.t * 0.002f) - 150.0f;
        EXPECT_FLOAT_EQ(static_cast<float>(p.position[0]), c.x) << c.t;
        EXPECT_FLOAT_EQ(static_cast<float>(p.position[1]), y) << c.t;
        EXPECT_FLOAT_EQ(static_cast<float>(p.position[2]), c.z) << c.t;
        EXPECT_FLOAT_EQ(static_cast<float>(p.rotation[0]), c.angle) << c.t;
        EXPECT_TRUE(p.primitive->state.SphereMap()) << c.t;
        EXPECT_EQ(p.primitive->state.texture2D, kUzay) << c.t;
        const size_t drawn = DrawsOf(kMekan).size() + DrawsOf(kBoru).size() + DrawsOf(kDansalan).size() +
                             DrawsOf(kDanscam).size() + DrawsOf(kEkran).size();
        EXPECT_EQ(drawn, c.models) << c.t;
        // Runs zero times in the rows where this model is not drawn, so the blend is checked
        // whenever there is something to check.
        for (const Drawn& d : DrawsOf(kDanscam)) {
            EXPECT_TRUE(d.at.primitive->state.IsEnabled(GL_BLEND));
            EXPECT_EQ(d.at.primitive->state.blendSrc, static_cast<GLenum>(GL_ONE));
            EXPECT_EQ(d.at.primitive->state.blendDst, static_cast<GLenum>(GL_ONE));
        }
    }
}

TEST_F(DanceSceneTest, CameraRestsThenFollowsThePathIn40msSteps) {
    // Renders one frame and returns the arguments of its single gluLookAt: 0 to 2 are the eye, 3
    // to 5 the target, 6 to 8 the up vector. The arguments come back by value, so they outlive the
    // next Render.
    auto lookAt = [&](float t) {
        Render(t);
        EXPECT_EQ(glrec::Count("gluLookAt"), 1u) << t;
        return glrec::Calls()[glrec::Next("gluLookAt")].args;
    };
    // Before 76000 the angles give a target just about (0, 0, -1).
    auto rest = lookAt(75999.0f);
    EXPECT_EQ(rest[0], 0.0);
    EXPECT_NEAR(rest[3], 0.0, 1e-6);
    EXPECT_NEAR(rest[4], 0.0, 1e-6);
    EXPECT_NEAR(rest[5], -1.0, 1e-6);
    // From 76000 the path record, converted to float.
    auto expectRecord = [&](float t, int index) {
        // Compares against the record after its doubles are narrowed to float, as the scene passes
        // floats on; comparing with the doubles themselves would fail on values that float cannot
        // hold.
        auto args = lookAt(t);
        const CameraPathRecord& r = CameraPath[static_cast<size_t>(index)];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(args[k], static_cast<float>(r.eye[k])) << t;
            EXPECT_EQ(args[3 + k], static_cast<float>(r.target[k])) << t;
        }
        EXPECT_EQ(args[7], 1.0);
    };
    // The index is the number of whole 40 ms steps since 76000: 76039.9 is still in step 0, and
    // 110000 gives 34000 / 40 = 850. At 143000 the sum would be 1675, but the camera stays on
    // record 1499.
    expectRecord(76000.0f, 0);
    expectRecord(76039.9f, 0);
    expectRecord(76040.0f, 1);
    expectRecord(86000.0f, 250);
    expectRecord(110000.0f, 850);
    expectRecord(133000.0f, 1425);
    expectRecord(143000.0f, 1499);
    // Following the path leaves the resting angles as they were.
    EXPECT_EQ(scene.hallCamera.yaw, 270.0f);
    EXPECT_EQ(scene.hallCamera.pitch, 270.0f);
}

// ---- figures ----------------------------------------------------------------------

// They come down 600 units, land at 88300 and stand on their frame 0 until
// the dance begins at 92000. With --smooth they dance from the landing on
// their last stored frames but one, the 38 frames up to 92000: with 30
// stored, frames -9 + 0.1 x (t - 88300), clamped to 0 .. 28.
TEST_F(DanceSceneTest, FiguresComeDownLandAt88300AndStandOnFrame0Till92000) {
    // `frame` is expected with smooth off and `smoothFrame` with it on, at the same moment.
    struct Case {
        float t;
        int frame, smoothFrame;
    };
    // With smooth on, a frame lasts 100 ms counted from the landing, starting 9 frames early:
    // 90000 is 17 frames on, so 17 - 9 = 8, and 92000 gives 37 - 9 = 28. At 89000 the result is 7
    // - 9 = -2, held at 0.
    const Case cases[] = {{76300.5f, 0, 0}, {80000.0f, 0, 0}, {88300.0f, 0, 0}, {89000.0f, 0, 0},
                          {90000.0f, 0, 8}, {91000.0f, 0, 18}, {92000.0f, 0, 28}};
    for (bool smooth : {false, true}) {
        scene.smooth = smooth;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.t << (smooth ? " smooth" : ""));
            Render(c.t);
            // The descent takes 600 / 0.05 = 12000 ms, which is how 76300 leads to 88300. At 80000
            // the height is 600 - 185 = 415. The same float sum as in the scene is used, since the
            // comparison below is exact.
            float height = 600.0f - (c.t - 76300.0f) * 0.05f;
            if (height <= 0.0f) height = 0.0f;
            EXPECT_EQ(scene.figureHeight, height);
            auto figures = Figures();
            ASSERT_EQ(figures.size(), 2u);
            EXPECT_EQ(figures[0].figure, DanceScene::kSelamla);
            EXPECT_EQ(figures[1].figure, DanceScene::kRoket);
            for (const Drawn& f : figures) {
                // Draws can decode these frames even with smooth on, because each time in the
                // table either falls on a whole frame or is held at 0, so no blend shifts the
                // vertex.
                EXPECT_EQ(f.frame, smooth ? c.smoothFrame : c.frame);
                EXPECT_EQ(f.at.position, (std::array<double, 3>{0.0, height - 150.0f, -900.0}));
                EXPECT_EQ(f.at.scale, (std::array<double, 3>{2.0, 2.0, 2.0}));
                EXPECT_TRUE(f.at.primitive->state.SphereMap());
                EXPECT_EQ(f.at.primitive->state.texture2D, kUzay2);
            }
        }
    }
    scene.smooth = false;
    EXPECT_EQ(scene.figureHeight, 0.0f);
}

TEST_F(DanceSceneTest, ChoreographyPicksFigureAndFrame) {
    using F = DanceScene::Figure;
    // The frame follows from the time since the figure's stretch began, at 100 ms a frame. For a
    // looped figure, loopCount is the number of whole rounds and the frame is what remains.
    struct Case {
        float t;
        std::vector<F> figures;
        int frame;      // frame drawn (after Play's clamp to frame count - 2)
        int loopCount;  // -1: not checked
    };
    // At 110000 the 12-frame loop has run for 10000 ms: 8 rounds of 1200 ms make 9600, and the
    // remaining 400 ms give frame 4. At 131500 the 16-frame loop has run for 16500 ms: 10 rounds
    // of 1600 and 500 ms over, so frame 5. The gaps between the rows show that the count comes out
    // right after a jump, without the frames between being drawn.
    const Case cases[] = {
        {92000.5f, {F::kSelamla, F::kRoket}, 0, -1},
        {92100.0f, {F::kSelamla, F::kRoket}, 1, -1},
        {93000.0f, {F::kSelamla, F::kRoket}, 10, -1},
        {93000.5f, {F::kSelamla}, 10, -1},
        {94500.0f, {F::kSelamla}, 25, -1},
        {94500.5f, {F::kSallan}, 0, 0},
        {96490.0f, {F::kSallan}, 18, 0},   // frame 19 held at 18 by Play
        {96550.0f, {F::kSallan}, 0, 1},    // S + 2050 with 20 frames
        {100000.0f, {F::kSallan}, 15, 2},
        {110000.0f, {F::kHiphop}, 4, 8},
        {112345.0f, {F::kAir}, 3, 2},
        {131500.0f, {F::kDans}, 5, 10},
        {131500.5f, {F::kWtf}, 0, 10},
        {133000.0f, {F::kWtf}, 15, 10},
        {140000.0f, {}, 0, 10},  // kept after the looped stretches
    };
    for (const Case& c : cases) {
        Render(c.t);
        auto figures = Figures();
        ASSERT_EQ(figures.size(), c.figures.size()) << c.t;
        for (size_t i = 0; i < figures.size(); ++i) {
            EXPECT_EQ(figures[i].figure, c.figures[i]) << c.t;
            EXPECT_EQ(figures[i].frame, c.frame) << c.t;
            EXPECT_EQ(figures[i].at.position, (std::array<double, 3>{0.0, -150.0, -900.0})) << c.t;
            // The animation object must agree with what was drawn: its currentFrame holds the
            // frame after clamping, not the one asked for.
            EXPECT_EQ(scene.figures[c.figures[i]].currentFrame, c.frame) << c.t;
        }
        if (c.loopCount >= 0) {
            EXPECT_EQ(scene.loopCount, c.loopCount) << c.t;
        }
    }
}

// With the baked dances: every loop comes round on the 500 ms beat, to the
// very end of its stretch (a loop a frame too long drifts 100 ms a round).
TEST_F(DanceSceneTest, BakedLoopsComeRoundOnTheBeatToTheEndOfTheirStretch) {
    // The figure names are joined to the build directory. One readable file is taken as the sign
    // that the content was baked; without it the test is skipped rather than failed.
    const std::string anim = BuildDir() + "/";
    if (access((anim + content::kFigures[DanceScene::kDans]).c_str(), R_OK) != 0)
        GTEST_SKIP() << "no baked content under " << BuildDir() << "/veri";
    // The disco is baked once through its stretch (a frame for every 100 ms
    // of it), so it never comes round: it steps on by one frame each time.
    struct Stretch {
        DanceScene::Figure figure;
        float from, to;
        bool loops;
    } stretches[] = {{DanceScene::kSallan, 94500.0f, 100000.0f, true},
                     {DanceScene::kHiphop, 100000.0f, 110000.0f, true},
                     {DanceScene::kAir, 110000.0f, 115000.0f, true},
                     {DanceScene::kDans, 115000.0f, 131500.0f, false}};
    for (const Stretch& s : stretches) {
        SCOPED_TRACE(content::kFigures[s.figure]);
        // The baked animation replaces the numbered fixture in the scene's own slot, so Render
        // plays it. Its vertices carry no ids, which is why the frame is read from currentFrame
        // and not through Draws.
        VertexAnimation& figure = scene.figures[s.figure];
        ASSERT_TRUE(figure.Load((anim + content::kFigures[s.figure]).c_str()));
        // Starting at -1 keeps the first frame from counting as a round.
        int previous = -1, rounds = 0;
        // The middle of every 100 ms frame of the stretch.
        for (int j = 0; s.from + 100.0f * static_cast<float>(j) + 50.0f <= s.to; ++j) {
            // Sampling 50 ms away from both edges of a frame keeps float rounding at an edge from
            // picking the neighbouring frame.
            const float t = s.from + 100.0f * static_cast<float>(j) + 50.0f;
            Render(t);
            const int frame = figure.currentFrame;
            // A smaller frame number than before means the loop has started again. A last frame
            // that is held for 200 ms repeats its number and does not count. With 100 ms steps, j
            // % 5 == 0 is a multiple of 500 ms from the start of the stretch.
            if (frame < previous) {
                ++rounds;
                EXPECT_EQ(j % 5, 0) << "the loop came round off the beat at " << t;
                EXPECT_EQ(frame, 0) << t;
            }
            if (!s.loops) {
                EXPECT_EQ(frame, j) << t;
            }
            previous = frame;
        }
        EXPECT_EQ(rounds >= 1, s.loops);
    }
}

// --smooth: a figure moves from its frame towards the next by the time
// passed since the frame began (the fixtures' first vertex x is 10000 k +
// 100 f, so a blend shows in it); a loop's last frame blends into its first,
// and without --smooth every frame stands as stored.
TEST_F(DanceSceneTest, SmoothFiguresBlendTowardsTheirNextFrame) {
    // `x` is the expected position of the first vertex, the weighted mean of two frames' ids. At
    // 96540 the loop of 2000 ms has restarted 40 ms ago, so the weights are 0.6 and 0.4: 180 +
    // 4120 = 4300.
    struct Case {
        float t;
        double x;
    } cases[] = {
        {94650.0f, 0.5 * (10300 + 20300)},        // sallan frames 1 and 2, half way
        {94725.0f, 0.75 * 20300 + 0.25 * 30300},  // frames 2 and 3, a quarter of the way
        {96350.0f, 180300.0},                      // frame 18 (towards 19, which shows as 18): held
        {96450.0f, 0.5 * (180300 + 300)},          // the loop's last 100 ms, on towards its first frame
        {96540.0f, 0.6 * 300 + 0.4 * 10300},       // the next loop, frames 0 and 1
        {92025.0f, 0.75 * 0 + 0.25 * 10000},       // the greeter's frames 0 and 1
    };
    scene.smooth = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Render(c.t);
        // Figure and frame numbers of a blend mean nothing here; 15300 decodes as figure 53. A new
        // case must also avoid an x that looks like a model: 92020 would blend the greeter to
        // 2000, which Draws files as model 2, and the figure would be missing from this list.
        auto figures = Figures();
        ASSERT_FALSE(figures.empty());
        // A whole frame is 10000 units of x, so 0.05 allows an error of five millionths of a
        // frame.
        EXPECT_NEAR(figures[0].at.primitive->vertices[0].position[0], c.x, 0.05);
    }
    // The same moment as the first case, now without blending: 150 ms into the stretch is frame 1
    // as stored.
    scene.smooth = false;
    Render(94650.0f);
    EXPECT_EQ(Figures()[0].frame, 1);
}

TEST_F(DanceSceneTest, LoopedFigureWithoutFramesIsSkipped) {
    VertexAnimation empty;
    ASSERT_FALSE(empty.Load(dir_->File("missing.abin").c_str()));
    // SetUp has already filled these figures. The failed load has to leave them with no frames, or
    // the loop below would test nothing.
    for (DanceScene::Figure f : {DanceScene::kSallan, DanceScene::kHiphop, DanceScene::kAir, DanceScene::kDans}) {
        ASSERT_FALSE(scene.figures[f].Load(dir_->File("missing.abin").c_str()));
        ASSERT_EQ(scene.figures[f].frameCount, 0);
    }
    // A marker value. The length of a loop is its frame count times 100 ms, so with no frames
    // there is no round to count, and the 7 must survive untouched.
    scene.loopCount = 7;
    for (float t : {94500.5f, 96550.0f, 105000.0f, 112000.0f, 120000.0f, 131500.0f}) {
        Render(t);
        EXPECT_TRUE(Figures().empty()) << t;
        EXPECT_EQ(scene.loopCount, 7) << t;
        // The rest of the frame goes on: the screen and its copy.
        EXPECT_EQ(DrawsOf(kEkran).size(), 1u) << t;
        EXPECT_EQ(glrec::Count("glCopyTexImage2D"), 1u) << t;
    }
}

// ---- square columns ------------------------------------------------------------------

TEST_F(DanceSceneTest, ColumnsTwiceUntil89000ThenFlickerUntil92000) {
    // `pairs` counts pairs of helix columns: each column is 45 squares, so a pair is 90.
    struct Case {
        float t;
        size_t pairs;
    };
    // Two pairs up to and including 89000, then one that flickers from one millisecond to the
    // next. In these rows the dark moments of the flicker, 89001 and 91998, are whole milliseconds
    // divisible by 3 and the lit ones are not.
    const Case cases[] = {
        {76300.5f, 2}, {88999.0f, 2}, {89000.0f, 2},  {89000.5f, 1}, {89001.0f, 0}, {89002.0f, 1},
        {91998.0f, 0}, {91999.0f, 1}, {92000.0f, 1},  {92000.5f, 0}, {100000.0f, 0},
    };
    for (const Case& c : cases) {
        Render(c.t);
        auto squares = ColumnSquares();
        ASSERT_EQ(squares.size(), c.pairs * 90u) << c.t;
        // Without squares there is no drawing order to compare.
        if (c.pairs == 0) continue;
        // The first pair stands in front of the screen with the column
        // picture; the second is drawn after the screen.
        const size_t screen = DrawsOf(kEkran).at(0).at.primitive->beginCall;
        // Squares come in drawing order, so the first 90 are the pair in front and must begin
        // before the screen's own draw call; those from 90 on must begin after it.
        for (size_t i = 0; i < squares.size(); ++i) {
            const glrec::State& s = squares[i].primitive->state;
            EXPECT_TRUE(s.IsEnabled(GL_BLEND));
            EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_ONE));
            EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE));
            const bool firstPair = i < 90;
            EXPECT_EQ(squares[i].primitive->beginCall < screen, firstPair) << c.t << " square " << i;
            if (firstPair) {
                EXPECT_EQ(s.texture2D, kRenks);
            }
        }
    }
}

// Calls the column drawing directly, without Update, since the geometry depends on the arguments
// alone. The 45 squares come as three runs of 15: yellow, red, then the column itself, each run
// going upwards.
TEST_F(DanceSceneTest, HelixColumnGeometry) {
    const float t = 80000.0f;
    const float x = -20.0f, y = 290.0f, z = -910.0f;
    scenetest::BaseState();
    scene.DrawHelixColumns(t, x, y, z);
    auto squares = Quads();
    ASSERT_EQ(squares.size(), 45u);
    for (int h = 0; h <= 14; ++h) {
        const float fh = static_cast<float>(h);
        // The column narrows towards the top: at h = 14 the half-size is 30 - 11.2 = 18.8 and the
        // orbit's radius 6 - 2.8 = 3.2.
        const float half = 30.0f - 0.8f * fh;
        const float r = 6.0f - 0.2f * fh;
        const auto& yellow = squares[static_cast<size_t>(h)];
        const float wy = (t + 1000.0f * fh) * 0.01f;
        EXPECT_FLOAT_EQ(static_cast<float>(yellow.position[0]), x + r * std::sin(wy));
        EXPECT_FLOAT_EQ(static_cast<float>(yellow.position[1]), y + 10.0f * fh);
        EXPECT_FLOAT_EQ(static_cast<float>(yellow.position[2]), z + r * std::cos(wy));
        EXPECT_FLOAT_EQ(static_cast<float>(yellow.halfWidth), half);
        EXPECT_EQ(yellow.angle, 0.0);
        EXPECT_EQ(yellow.primitive->vertices[0].color, (std::array<float, 4>{1, 1, 0, 1}));

        const auto& red = squares[static_cast<size_t>(15 + h)];
        // Red circles with sine and cosine swapped and a larger step from square to square, 15
        // radians against yellow's 10, so the two spirals run in opposite senses and do not
        // coincide.
        const float wr = (t + 1500.0f * fh) * 0.01f;
        EXPECT_FLOAT_EQ(static_cast<float>(red.position[0]), x + r * std::cos(wr));
        EXPECT_FLOAT_EQ(static_cast<float>(red.position[2]), z + r * std::sin(wr));
        EXPECT_EQ(red.angle, 90.0);
        EXPECT_EQ(red.primitive->vertices[0].color, (std::array<float, 4>{1, 0, 0, 1}));

        const auto& column = squares[static_cast<size_t>(30 + h)];
        EXPECT_EQ(column.position, (std::array<double, 3>{x - 1.0f, y + 10.0f * fh, z}));
        EXPECT_EQ(column.angle, 145.0);
        EXPECT_FLOAT_EQ(static_cast<float>(column.halfWidth), half);
    }
    // The colour must be back to white, as a yellow or red left set would tint whatever is drawn
    // next without a colour of its own.
    EXPECT_EQ(glrec::Current().color, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(glrec::Current().depthMask);
    EXPECT_FALSE(glrec::Current().IsEnabled(GL_BLEND));
}

// ---- the screen and the end -------------------------------------------------------------

TEST_F(DanceSceneTest, ScreenShowsLastFramesGreyCopyAndIsCopiedAgain) {
    // Both ends of the dance stretch and a moment past each: no copy at 76300, the first at
    // 76300.5, the last at 133000, none at 133000.5.
    for (float t : {76300.0f, 76300.5f, 100000.0f, 133000.0f, 133000.5f}) {
        Render(t);
        const bool dance = t > 76300.0f && t <= 133000.0f;
        ASSERT_EQ(glrec::Count("glCopyTexImage2D"), dance ? 1u : 0u) << t;
        if (!dance) continue;
        const size_t copy = glrec::Next("glCopyTexImage2D");
        // The copied area is 512 x 512 from (250, 150), counted from the bottom left of the
        // window. GL_LUMINANCE as the internal format is what makes the copy grey.
        EXPECT_EQ(glrec::Calls()[copy].args,
                  (std::vector<double>{GL_TEXTURE_2D, 0, GL_LUMINANCE, 250, 150, 512, 512, 0}));
        // The copy goes into whichever texture is bound, so binding the screen texture has to be
        // the call right before it.
        EXPECT_EQ(glrec::Calls()[copy - 1].name, "glBindTexture");
        EXPECT_EQ(glrec::Calls()[copy - 1].args[1], kScreen);
        auto screen = DrawsOf(kEkran);
        ASSERT_EQ(screen.size(), 1u);
        EXPECT_EQ(screen[0].at.primitive->state.texture2D, kScreen);
        EXPECT_FALSE(screen[0].at.primitive->state.SphereMap());
        EXPECT_EQ(screen[0].at.position, (std::array<double, 3>{0, -150, -1000}));
        // The screen is drawn before the new copy is taken, so it shows the picture of the frame
        // before.
        EXPECT_LT(screen[0].at.primitive->beginCall, copy);
        // Everything of the dance stretch is in the copy.
        for (const Drawn& d : Draws()) {
            // At 133000 the end picture's logo is drawn in the same frame after the copy, and must
            // not be in it.
            if (d.model != kLogo) {
                EXPECT_LT(d.at.primitive->beginCall, copy);
            }
        }
    }
}

TEST_F(DanceSceneTest, EndPictureFreezesTheCopyAndTheLogoFliesIn) {
    struct Case {
        float t;
        float y, z;
    };
    // The logo drops and comes nearer by 0.1 units a millisecond: after 3750 ms y is 400 - 375 =
    // 25 and z is -750 + 375 = -375. From then on it stays there, as the row at 140000 shows.
    const Case cases[] = {
        {133000.0f, 400.0f, -750.0f},
        {134000.0f, 300.0f, -650.0f},
        {136750.0f, 25.0f, -375.0f},
        {140000.0f, 25.0f, -375.0f},
    };
    for (const Case& c : cases) {
        Render(c.t);
        const auto& calls = glrec::Calls();
        const size_t ortho = glrec::Next("glOrtho");
        ASSERT_LT(ortho, calls.size()) << c.t;
        // Bottom is 768 and top is 0, so y counts window rows downwards here, unlike the viewport
        // and the copy, which count from the bottom.
        EXPECT_EQ(calls[ortho].args, (std::vector<double>{0, 1024, 768, 0, -1, 1}));
        if (c.t == 133000.0f) {
            EXPECT_LT(glrec::Next("glCopyTexImage2D"), ortho) << "the last dance frame is copied first";
        }
        // Keeps the last quad drawn with the screen texture, which is the one that remains
        // visible.
        const glrec::Primitive* quad = nullptr;
        for (const glrec::Primitive* p : glrec::PrimitivesOf(GL_QUADS))
            if (p->state.texture2D == kScreen) quad = p;
        ASSERT_NE(quad, nullptr) << c.t;
        EXPECT_GT(quad->beginCall, ortho);
        EXPECT_EQ(quad->state.viewport, (std::array<int, 4>{0, 0, 1024, 768}));
        EXPECT_FALSE(quad->state.IsEnabled(GL_LIGHTING));
        EXPECT_FALSE(quad->state.IsEnabled(GL_COLOR_MATERIAL));
        EXPECT_FALSE(quad->state.IsEnabled(GL_BLEND));
        EXPECT_EQ(quad->vertices[0].position[0], 0.0f);
        // The rows from 100 up to 668 are the letterboxed view, 568 high, the same band as the
        // logo's viewport below.
        EXPECT_EQ(quad->vertices[0].position[1], 100.0f);
        EXPECT_EQ(quad->vertices[2].position[0], 1024.0f);
        EXPECT_EQ(quad->vertices[2].position[1], 668.0f);
        // The copy was taken bottom-up, so its upper edge is at texture coordinate 1 and belongs
        // to the quad's top row. With 0 here the picture would stand on its head.
        EXPECT_EQ(quad->vertices[0].texCoord[1], 1.0f) << "the picture stands upright";
        // Colour and depth are cleared before the frozen copy covers the view.
        size_t clear = ortho;
        while (clear < quad->beginCall && calls[clear].name != "glClear") ++clear;
        ASSERT_LT(clear, quad->beginCall);
        EXPECT_EQ(calls[clear].args[0], GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        auto logos = DrawsOf(kLogo);
        ASSERT_EQ(logos.size(), 1u) << c.t;
        const auto& p = logos[0].at;
        EXPECT_EQ(p.position, (std::array<double, 3>{0.0, c.y, c.z})) << c.t;
        EXPECT_FLOAT_EQ(static_cast<float>(p.rotation[0]), c.t * 0.06666667f);
        EXPECT_EQ(p.rotation[1], 1.0);
        EXPECT_EQ(p.scale, (std::array<double, 3>{0.8f, 0.8f, 0.8f}));
        EXPECT_EQ(p.primitive->state.texture2D, kTheEnd);
        // The quad was drawn unlit in the whole window; the logo needs lighting, colour material
        // and the letterboxed viewport set again after it.
        EXPECT_TRUE(p.primitive->state.IsEnabled(GL_LIGHTING));
        EXPECT_TRUE(p.primitive->state.IsEnabled(GL_COLOR_MATERIAL));
        EXPECT_EQ(p.primitive->state.viewport, (std::array<int, 4>{0, 100, 1024, 568}));
        EXPECT_GT(p.primitive->beginCall, quad->beginCall);
    }
}

// ---- loading ------------------------------------------------------------------------------

TEST(DanceSceneLoad, MissingContentStillGivesASceneThatDrawsEveryFrame) {
    // An empty working directory makes every relative content path miss. Keep fatal assertions out
    // of the stretch up to the second chdir: one failing there would return early and leave later
    // tests in the scratch directory.
    fixtures::ScratchDir empty;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(empty.Path().c_str()), 0);
    DanceScene scene;
    ContentShelf shelf;
    SharedAssets shared;
    glrec::Reset();
    scene.Bind(shelf);
    // The results are ignored on purpose of the test: a file that fails to load must leave the
    // scene usable.
    for (const content::File& file : content::kFiles) shelf.LoadBound(file);
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_EQ(scene.titleWindow.start, 53000.0f);
    EXPECT_EQ(scene.titleWindow.length, 14000.0f);
    EXPECT_EQ(scene.hallWindow.start, 67000.0f);
    EXPECT_EQ(scene.hallWindow.end(), cue::kTimelineLength);
    // The texture the frames are copied into does not come from a file, so it has to exist even
    // now.
    EXPECT_NE(scene.screenTexture, 0u);
    EXPECT_EQ(scene.loopCount, 0);
    EXPECT_EQ(scene.figureHeight, 0.0f);
    EXPECT_EQ(scene.hallCamera.yaw, 270.0f);
    for (const VertexAnimation& f : scene.figures) EXPECT_EQ(f.frameCount, 0);

    // Every 40 ms of the scene, nothing to divide by and nothing to draw past.
    for (float t = 50000.5f; t <= cue::kTimelineLength; t += 40.0f) {
        // The times step by 40 from 50000.5, and float holds each of them exactly, so the loop
        // does not drift.
        scenetest::BaseState();
        scene.Update(t);
        scene.Render(Frame{t, shared});
        ASSERT_EQ(glrec::StackErrors(), 0) << t;
    }
    EXPECT_EQ(scene.loopCount, 0);
}

}  // namespace

namespace {

// After a jump the scene names the frames to draw unseen: those a
// play-through at the given rate draws just before the target (whole ms,
// oldest first), or for the end picture the last ones up to 133000 ms.
TEST(DanceScenePriming, FramesBeforeTheTargetOrTheEnd) {
    // The scene is used as constructed, with nothing loaded or bound, since the list of times
    // depends on the target, the frame rate and screenCopiedAt.
    DanceScene scene;
    const int n = DanceScene::kPrimingFrames;
    // `first` and `last` are the ends of the expected list, `count` its length and `clear` whether
    // the screen must be blanked first. At 60 frames a second the n-th frame back is n x 1000 / 60
    // rounded up, which is what adding 59 before the integer division does: 17 for n = 1, so the
    // last is 99983.
    struct Case {
        float t;
        int fps;
        float first, last;
        int count;
        bool clear;
    } cases[] = {
        {100000.0f, 50, 100000.0f - 20.0f * n, 99980.0f, n, false},
        // At 60 a second the clock reads 16 or 17 ms apart: 17, 34, 50 ... back.
        {100000.0f, 60, 100000.0f - static_cast<float>((n * 1000 + 59) / 60), 99983.0f, n, false},
        // Just inside the hall: only the frames after 76300 count, on a blank screen.
        {76400.0f, 50, 76320.0f, 76380.0f, 4, true},
        // Into the end picture: the frames up to and including 133000.
        {135000.0f, 50, 133000.0f - 20.0f * n, 133000.0f, n + 1, false},
        {133000.0f, 50, 133000.0f - 20.0f * n, 132980.0f, n, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const DanceScene::Priming p = scene.PrimingFor(c.t, c.fps);
        // Must be fatal, as the next lines index the list by its count and a zero would read
        // before its start.
        ASSERT_EQ(p.count, c.count);
        EXPECT_EQ(p.clearScreen, c.clear);
        EXPECT_EQ(p.times[0], c.first);
        EXPECT_EQ(p.times[p.count - 1], c.last);
        for (int i = 1; i < p.count; ++i) EXPECT_LT(p.times[i - 1], p.times[i]);
    }
    // Before the hall nothing is drawn; a screen that holds a copy goes blank.
    EXPECT_EQ(scene.PrimingFor(70000.0f, 50).count, 0);
    EXPECT_FALSE(scene.PrimingFor(70000.0f, 50).clearScreen);
    // A copy taken at 120000 would show a later moment of the dance after a jump back to 70000, so
    // the screen has to be blanked although there is nothing to draw.
    scene.screenCopiedAt = 120000.0f;
    EXPECT_TRUE(scene.PrimingFor(70000.0f, 50).clearScreen);
    // A screen that already holds the copy of 133000 is the end picture's.
    scene.screenCopiedAt = 133000.0f;
    // Compare the row for 135000 above, which needs n + 1 frames: with the copy of 133000 already
    // in the texture, none has to be drawn again.
    EXPECT_EQ(scene.PrimingFor(140000.0f, 50).count, 0);
    EXPECT_EQ(scene.PrimingFor(150001.0f, 50).count, 0);
}

}  // namespace
