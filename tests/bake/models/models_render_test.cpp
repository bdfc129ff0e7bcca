// The baked hall and dancers drawn with the program's own MeshModel and
// VertexAnimation through real GL, as the first camera of the dance sees them:
// the dancer stands in the middle of the view in front of the screen, nothing
// hides it, and it is lit from the eye (its normals face outwards).
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "assets/mesh_model.h"
#include "assets/vertex_animation.h"
#include "bake.h"
#include "scene/camera_path.h"
#include "support/gl_test_context.h"
#include "timeline/cues.h"

namespace {

class HallRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/zelvane-models-render-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(BakeModels(dir_));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static std::string Path(const std::string& name) { return dir_ + "/model/" + name; }

    // The show's 3D view: the letterboxed band with a 45 degree perspective.
    static void ShowView() {
        glViewport(0, 100, 1024, 568);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1024.0 / 768.0, 10.0, 5000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_TEXTURE_2D);
    }

    // Rows and columns (from the top left) of the pixels that match.
    struct Region {
        int left = 100000, right = -1, top = 100000, bottom = -1, count = 0;
        long sum = 0;
    };
    template <typename Pred>
    static Region Find(TestGlContext& ctx, Pred pred) {
        std::vector<uint8_t> rgb = ctx.ReadRgb();
        Region r;
        for (int y = 0; y < ctx.height(); ++y)
            for (int x = 0; x < ctx.width(); ++x) {
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * ctx.width() + x) * 3];
                if (!pred(p)) continue;
                int row = ctx.height() - 1 - y;
                r.left = std::min(r.left, x);
                r.right = std::max(r.right, x);
                r.top = std::min(r.top, row);
                r.bottom = std::max(r.bottom, row);
                ++r.count;
                r.sum += p[0];
            }
        return r;
    }

    static std::string dir_;
};

std::string HallRender::dir_;

// Where a point of the hall's frame lands in the show's window (x from the
// left, row from the top) seen by the first camera of the dance (the eye at
// the origin looking down -z): the letterboxed band, 45 degrees tall.
void Project(float x, float y, float z, float& column, float& row) {
    const float t = std::tan(22.5f * 3.14159265f / 180.0f);
    column = 512 + (x / -z) / (t * 1024.0f / 768.0f) * 512;
    row = 384 - (y / -z) / t * 284;
}

TEST_F(HallRender, FirstCameraSeesTheDancerInFrontOfTheScreen) {
    TestGlContext ctx;
    REQUIRE_GL(ctx);
    MeshModel hall[4], screen;
    const char* names[4] = {"mekan.bin", "dansalan.bin", "boru.bin", "danscam.bin"};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(hall[i].Load(Path(names[i]).c_str()));
    ASSERT_TRUE(screen.Load(Path("ekran.bin").c_str()));
    VertexAnimation dancer;
    ASSERT_TRUE(dancer.Load(Path("anim/sallan.abin").c_str()));

    ShowView();
    glDisable(GL_LIGHTING);
    glColor3ub(0, 0, 255);  // the hall blue
    for (MeshModel& m : hall) m.Draw(0, -150, -1000, 0, 1, 1, 1, 0, 0, 0);
    glColor3ub(0, 255, 0);  // the screen green
    screen.Draw(0, -150, -1000, 0, 1, 1, 1, 0, 0, 0);
    glColor3ub(255, 0, 0);  // the dancer red
    dancer.Play(0, 0, -150, -900, 0, 2, 2, 2, 0, 0, 0);

    Region fig = Find(ctx, [](const uint8_t* p) { return p[0] > 200 && p[1] < 50 && p[2] < 50; });
    Region scr = Find(ctx, [](const uint8_t* p) { return p[1] > 200 && p[0] < 50 && p[2] < 50; });
    ASSERT_GT(fig.count, 1000);
    // The frame's bounds, drawn at (0, -150, -900) twice the size, land where
    // the projection puts them: the figure stands unhidden at its place.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    const AnimationFrame& frame = dancer.frames[0];
    for (int o = 0; o < frame.objectCount; ++o)
        for (int v = 0; v < frame.objects[o].vertexCount * 3; ++v) {
            lo[v % 3] = std::min(lo[v % 3], frame.objects[o].positions[v]);
            hi[v % 3] = std::max(hi[v % 3], frame.objects[o].positions[v]);
        }
    float centreColumn, footRow, headColumn, headRow;
    const float z = -900 + 2 * (lo[2] + hi[2]) / 2;
    Project(2 * (lo[0] + hi[0]) / 2, -150 + 2 * lo[1], z, centreColumn, footRow);
    Project(0, -150 + 2 * hi[1], z, headColumn, headRow);
    EXPECT_NEAR((fig.left + fig.right) / 2.0, centreColumn, 20);
    EXPECT_NEAR(fig.bottom, footRow, 12);
    EXPECT_NEAR(fig.top, headRow, 16);
    // The screen stands behind the dancer (up on the left speaker stack, by
    // the screen's left edge): the dancer is seen against it, and it is
    // wider and taller than the dancer.
    ASSERT_GT(scr.count, 10000);
    EXPECT_LT(scr.left, (fig.left + fig.right) / 2);
    EXPECT_GT(scr.right, fig.right);
    EXPECT_LT(scr.top, fig.top);
    EXPECT_GT(scr.bottom, (fig.top + fig.bottom) / 2);
    EXPECT_GT(scr.right - scr.left, 2 * (fig.right - fig.left));
    EXPECT_GT(scr.bottom - scr.top, fig.bottom - fig.top);
}

// The disco as the show films it: from high above the front of the hall
// (from 115.08 s) the dancer fills at least 45 % of the picture's height,
// and from near (from 122.48 s) it is whole, its head below the top of the
// picture. Hall, screen and dancer in flat colours through the show's own
// camera path and frame rule; the dancer's rows are counted where the hall
// does not hide it.
TEST_F(HallRender, DiscoFillsThePictureFromAboveAndStaysWholeFromNear) {
    TestGlContext ctx;
    REQUIRE_GL(ctx);
    MeshModel hall[5];
    const char* names[5] = {"mekan.bin", "dansalan.bin", "boru.bin", "danscam.bin", "ekran.bin"};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(hall[i].Load(Path(names[i]).c_str()));
    VertexAnimation dancer;
    ASSERT_TRUE(dancer.Load(Path("anim/dans.abin").c_str()));
    ASSERT_GT(dancer.frameCount, 2);
    auto rows = [&](float t) {
        ShowView();
        const CameraPathRecord& r = CameraPathRecordAt(t);
        gluLookAt(r.eye[0], r.eye[1], r.eye[2], r.target[0], r.target[1], r.target[2], 0, 1, 0);
        glDisable(GL_LIGHTING);
        glColor3ub(0, 0, 255);
        for (MeshModel& m : hall) m.Draw(0, -150, -1000, 0, 1, 1, 1, 0, 0, 0);
        glColor3ub(255, 0, 0);
        // Looped or not, the frame the show plays: ten a second from the cue.
        const int k = static_cast<int>((t - cue::kDisco) * 0.01f);
        dancer.Play(k % dancer.frameCount, 0, -150, -900, 0, 2, 2, 2, 0, 0, 0);
        return Find(ctx, [](const uint8_t* p) { return p[0] > 200 && p[1] < 50 && p[2] < 50; });
    };
    const int bandTop = 100, bandRows = 568;
    for (float t : {115120.0f, 115900.0f, 116650.0f, 117400.0f, 118150.0f, 118900.0f, 119650.0f, 120400.0f,
                    121150.0f, 121900.0f, 122450.0f}) {
        Region fig = rows(t);
        ASSERT_GT(fig.count, 1000) << t;
        const float share = static_cast<float>(fig.bottom - fig.top + 1) / bandRows;
        EXPECT_GE(share, 0.45f) << "from above at " << t << " ms";
        EXPECT_GT(fig.top, bandTop) << t;
        EXPECT_LT(fig.bottom, bandTop + bandRows - 1) << t;
    }
    for (float t : {122480.0f, 122520.0f, 123500.0f, 125000.0f, 126500.0f, 128000.0f, 129500.0f, 131000.0f,
                    131500.0f}) {
        Region fig = rows(t);
        ASSERT_GT(fig.count, 1000) << t;
        EXPECT_GT(fig.top, bandTop + 2) << "from near at " << t << " ms: the head is cut";
        EXPECT_GE(static_cast<float>(fig.bottom - fig.top + 1) / bandRows, 0.3f) << t;
    }
}

TEST_F(HallRender, DancerIsLitFromTheEye) {
    TestGlContext ctx;
    REQUIRE_GL(ctx);
    VertexAnimation dancer;
    ASSERT_TRUE(dancer.Load(Path("anim/dans.abin").c_str()));
    ShowView();
    // The show's light: a point 25 units above the eye, diffuse 0.8.
    const float amb[4] = {0.1f, 0.1f, 0.1f, 1}, dif[4] = {0.8f, 0.8f, 0.8f, 1}, pos[4] = {0, 25, 0, 1},
                none[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, amb);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, dif);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3ub(255, 0, 0);
    for (int frame = 0; frame < dancer.frameCount - 1; frame += 7) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        dancer.Play(frame, 0, -150, -900, 0, 2, 2, 2, 0, 0, 0);
        Region fig = Find(ctx, [](const uint8_t* p) { return p[0] > 0 && p[1] == 0 && p[2] == 0; });
        ASSERT_GT(fig.count, 1000) << "frame " << frame;
        // Surfaces facing the eye take most of the light: an inside-out
        // figure would show little more than its ambient red (about 76).
        EXPECT_GT(fig.sum / fig.count, 110) << "frame " << frame;
    }
    glDisable(GL_LIGHTING);
}

}  // namespace
