// Runs that must show the same picture, on the baked show. A run that starts
// part-way shows what a play-through shows: the hall's screen (the previous
// frame's copy, nested) and the end picture (the copy of the last hall
// frame) are made from the frames drawn unseen before the first shown one;
// each such shot is taken from a start before it and from a start on it
// (or, for the end picture, past the hall). And --smooth moves only the
// figures and the hall's camera: every other picture stays byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
