// Runs that must show the same picture, on the baked show. A run that starts
// part-way shows what a play-through shows: the hall's screen (the previous
// frame's copy, nested) and the end picture (the copy of the last hall
// frame) are made from the frames drawn unseen before the first shown one;
// each such shot is taken from a start before it and from a start on it
// (or, for the end picture, past the hall). And --smooth moves only the
// figures and the hall's camera: every other picture stays byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/program_runner.h"
#include "support/test_io.h"

namespace {

// A shot as raw RGB, empty when it can't be read.
std::vector<uint8_t> ShotRgb(const std::string& png) {
    const std::string out = CommandOutput("ffmpeg -v error -i '" + png + "' -f rawvideo -pix_fmt rgb24 -");
    return std::vector<uint8_t>(out.begin(), out.end());
}

std::string ShotFrom(int start, int ms, const std::string& name, const std::vector<std::string>& extra = {}) {
    const std::string file = TestTempDir() + "/" + name + ".png";
    std::vector<std::string> args = {"--data", BuildDir(), "--no-dialogs", "--fixed-fps", "50", "--start",
                                     std::to_string(start), "--shot", std::to_string(ms) + "=" + file};
    args.insert(args.end(), extra.begin(), extra.end());
    Child run;
    run.Start(args, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.Wait(300), 0) << name << "\n" << run.Stderr();
    return file;
}

struct Difference {
    size_t samples = 0;  // colour samples that differ at all
    int largest = 0;     // by at most this much
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int step = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        if (step == 0) continue;
        ++d.samples;
        if (step > d.largest) d.largest = step;
    }
    return d;
}

class SeekProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no X display";
        if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
        if (access((BuildDir() + "/veri/model/anim/dans.abin").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no baked content under " << BuildDir() << "/veri";
    }
};

// In the hall the screen nests the frames before it; 48 frames drawn unseen
// settle it to the very bytes of a run that played the 5 s before.
TEST_F(SeekProgram, HallFrameAfterAStartOnItMatchesOneStartedFiveSecondsBefore) {
    for (int ms : {80000, 100000}) {
        SCOPED_TRACE(ms);
        const std::vector<uint8_t> played = ShotRgb(ShotFrom(ms - 5000, ms, "hall_played_" + std::to_string(ms)));
        const std::vector<uint8_t> started = ShotRgb(ShotFrom(ms, ms, "hall_started_" + std::to_string(ms)));
        ASSERT_EQ(played.size(), 1024u * 768u * 3u);
        ASSERT_EQ(started.size(), played.size());
        const Difference d = Compare(played, started);
        EXPECT_EQ(d.samples, 0u) << "largest step " << d.largest;
    }
}

// The end picture shows the copy of the hall frame at 133000 ms whether the
// run played into it or started past it. The deepest nested copies in a
// corner of the screen settle more slowly (seen from the camera near the
// dancers the screen maps onto itself at nearly full size): a few samples
// may differ by a few levels (8 at most with the speaker stacks beside the
// screen, in 4 pixels), never a visible patch.
TEST_F(SeekProgram, EndPictureAfterAStartPastTheHallMatchesAPlayThrough) {
    const std::vector<uint8_t> played = ShotRgb(ShotFrom(130000, 135000, "end_played"));
    const std::vector<uint8_t> started = ShotRgb(ShotFrom(134000, 135000, "end_started"));
    ASSERT_EQ(played.size(), 1024u * 768u * 3u);
    ASSERT_EQ(started.size(), played.size());
    const Difference d = Compare(played, started);
    EXPECT_LE(d.samples, 200u);
    EXPECT_LE(d.largest, 12);
    // Not the stars over nothing: the frozen hall fills the picture.
    size_t bright = 0;
    for (size_t i = 300u * 1024u * 3u; i < 600u * 1024u * 3u; ++i) bright += started[i] > 60;
    EXPECT_GT(bright, 300u * 1024u * 3u / 2);
}

// Intro, stage (screens, credits, sway), logo wall, titles, the hall sliding
// in and turning (the free camera, before the path): no figure and no path
// camera, so --smooth draws them exactly as without it. In the hall it
// moves the picture; its blending itself is tested on the scene.
TEST_F(SeekProgram, SmoothLeavesEverythingButFiguresAndHallCameraAlone) {
    for (int ms : {3010, 20010, 25530, 35010, 60010, 74010}) {
        SCOPED_TRACE(ms);
        const std::string tag = std::to_string(ms);
        const std::vector<char> plain = ReadBytes(ShotFrom(ms - 200, ms, "plain_" + tag));
        const std::vector<char> smooth = ReadBytes(ShotFrom(ms - 200, ms, "smooth_" + tag, {"--smooth"}));
        ASSERT_GT(plain.size(), 1000u);
        EXPECT_TRUE(plain == smooth) << "the frame at " << ms << " ms differs with --smooth";
    }
    const std::vector<uint8_t> plain = ShotRgb(ShotFrom(100000, 100030, "plain_hall"));
    const std::vector<uint8_t> smooth = ShotRgb(ShotFrom(100000, 100030, "smooth_hall", {"--smooth"}));
    EXPECT_GT(Compare(plain, smooth).samples, 1000u) << "--smooth leaves the hall as it was";
}

// --framed-insets draws a frame round each of the two inset pictures of the
// monitors and nothing else: every pixel that differs lies on a band a few
// pixels wide along an inset picture's edges, the bands are drawn all round
// (where the window shows them), and the top line glows cyan and the bottom
// one magenta.
TEST_F(SeekProgram, FramedInsetsDrawAFrameRoundEachInsetAndNothingElse) {
    struct Box {
        int left, top, right, bottom;  // window pixels, y downwards; the picture's edges
    };
    // The insets' pictures: 300 wide, 272 of their 300 rows high.
    const Box pictures[2] = {{0, 382, 300, 654}, {768, 114, 1068, 386}};
    auto nearEdge = [](const Box& b, int x, int y) {
        const bool inside = x >= b.left - 6 && x < b.right + 6 && y >= b.top - 6 && y < b.bottom + 6;
        const bool deep = x >= b.left + 6 && x < b.right - 6 && y >= b.top + 6 && y < b.bottom - 6;
        return inside && !deep;
    };
    for (int ms : {20010, 24530}) {
        SCOPED_TRACE(ms);
        const std::string tag = std::to_string(ms);
        const std::vector<uint8_t> plain = ShotRgb(ShotFrom(ms - 200, ms, "insets_plain_" + tag));
        const std::vector<uint8_t> framed =
            ShotRgb(ShotFrom(ms - 200, ms, "insets_framed_" + tag, {"--framed-insets"}));
        ASSERT_EQ(plain.size(), 1024u * 768u * 3u);
        ASSERT_EQ(framed.size(), plain.size());
        auto differs = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * 1024u + static_cast<size_t>(x)) * 3u;
            return plain[i] != framed[i] || plain[i + 1] != framed[i + 1] || plain[i + 2] != framed[i + 2];
        };
        size_t elsewhere = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (differs(x, y) && !nearEdge(pictures[0], x, y) && !nearEdge(pictures[1], x, y)) ++elsewhere;
        EXPECT_EQ(elsewhere, 0u) << "pixels changed away from the insets' edges";

        // Each visible side: the pixel row or column 1 inside the edge is
        // changed along at least nine tenths of its length.
        for (const Box& b : pictures) {
            const int right = b.right > 1024 ? -1 : b.right;  // past the window's edge
            int sides = 0, changed = 0;
            for (int x = b.left + 8; x < std::min(b.right, 1024) - 8; ++x) {
                sides += 2;
                changed += differs(x, b.top + 1) + differs(x, b.bottom - 2);
            }
            for (int y = b.top + 8; y < b.bottom - 8; ++y) {
                sides += 1 + (right > 0);
                changed += differs(b.left + 1, y) + (right > 0 && differs(right - 2, y));
            }
            EXPECT_GT(changed * 10, sides * 9) << "the inset at x " << b.left;
        }

        // The lower-left inset's top line is cyan, its bottom line magenta.
        long top[3] = {0, 0, 0}, bottom[3] = {0, 0, 0};
        for (int x = 20; x < 280; ++x)
            for (int c = 0; c < 3; ++c) {
                top[c] += framed[(static_cast<size_t>(pictures[0].top + 1) * 1024u + x) * 3u + c];
                bottom[c] += framed[(static_cast<size_t>(pictures[0].bottom - 2) * 1024u + x) * 3u + c];
            }
        EXPECT_GT(top[1], top[0] + 260 * 40) << "green over red on the top line";
        EXPECT_GT(top[2], top[0] + 260 * 40) << "blue over red on the top line";
        EXPECT_GT(bottom[0], bottom[1] + 260 * 40) << "red over green on the bottom line";
        EXPECT_GT(bottom[2], bottom[1] + 260 * 40) << "blue over green on the bottom line";
    }
}

}  // namespace
