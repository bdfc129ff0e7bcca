// The show at any picture size: shots drawn at 2048 x 1536 (with and without
// multisampling) match the 1024 x 768 ones once scaled down, scale 1 is the
// plain picture itself, a 2880 x 2160 recording is frame-exact with its
// sound, and sizes or sample counts the program can't draw end in one line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "shell/program_runner.h"
#include "support/test_io.h"

namespace {

bool HaveFfmpeg() { return HaveTool("ffmpeg") && HaveTool("ffprobe"); }

// A picture as raw RGB at 1024 x 768 (scaled down by area when larger),
// from row 100 down: above it only the overlay's frame rate and readout,
// which differ from run to run, are ever drawn.
std::vector<uint8_t> CanvasRgb(const std::string& png) {
    const std::string out = CommandOutput("ffmpeg -v error -i '" + png +
                                          "' -vf scale=1024:768:flags=area -f rawvideo -pix_fmt rgb24 -");
    const size_t top = 100u * 1024u * 3u;
    if (out.size() != 1024u * 768u * 3u) return {};
    return std::vector<uint8_t>(out.begin() + static_cast<long>(top), out.end());
}

// One shot at `ms`, the show started 400 ms before it (the screen copies and
// the platform's bob settle in a few frames).
std::string Shot(int ms, const std::string& name, const std::vector<std::string>& extra,
                 const std::vector<std::string>& env = {"SDL_AUDIODRIVER=dummy"}) {
    const std::string file = TestTempDir() + "/" + name + ".png";
    std::vector<std::string> args = {"--data", BuildDir(), "--no-dialogs", "--fixed-fps", "20",
                                     "--start", std::to_string(ms - 400), "--shot", std::to_string(ms) + "=" + file};
    args.insert(args.end(), extra.begin(), extra.end());
    Child run;
    run.Start(args, env);
    EXPECT_EQ(run.Wait(300), 0) << name << "\n" << run.Stderr();
    return file;
}

TEST(Resolution, ShotsAtTwiceTheSizeMatchTheCanvasScaledDown) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        int ms;
        std::vector<std::string> extra;  // for both sizes
        bool msaa;                       // the large one multisampled
    };
    // The intro, the stage through its monitors and after, the logo wall, the
    // hall's screen feedback, the end; the overlay; anti-aliasing.
    const Case cases[] = {
        {8000, {}, false},  {20000, {}, false},          {35000, {}, true},  {60000, {}, false},
        {100000, {}, true}, {138000, {}, false}, {40000, {"--overlay"}, false},
    };
    for (const Case& c : cases) {
        const std::string tag = std::to_string(c.ms) + (c.extra.empty() ? "" : "o") + (c.msaa ? "m" : "");
        std::vector<std::string> large = c.extra;
        large.insert(large.end(), {"--size", "2048x1536"});
        if (c.msaa) large.insert(large.end(), {"--msaa", "4"});
        const std::vector<uint8_t> small = CanvasRgb(Shot(c.ms, "small" + tag, c.extra));
        const std::vector<uint8_t> scaled = CanvasRgb(Shot(c.ms, "large" + tag, large));
        ASSERT_EQ(small.size(), 1024u * 668u * 3u) << tag;
        // A picture drawn 3 or 4 pixels out of place at the large size
        // scores 18 to 23 against the small one. The logo wall at 60 s
        // is the lowest right one, about 28: its 99 small logos reflect the
        // starry sky, and they alias differently at the two sizes.
        EXPECT_GT(Psnr(small, scaled), 26.0) << tag;
    }
}

// Scale 1 is the plain picture: --size 1024x768 changes no byte. (Both off
// screen: a window's back buffer and a framebuffer object may round a few
// pixels differently.)
TEST(Resolution, ScaleOneIsThePlainPicture) {
    const std::vector<std::string> offscreen = {"SDL_AUDIODRIVER=dummy", "DISPLAY="};
    for (int ms : {20000, 100000}) {
        const std::vector<char> plain = ReadBytes(Shot(ms, "plain" + std::to_string(ms), {}, offscreen));
        const std::vector<char> sized =
            ReadBytes(Shot(ms, "sized" + std::to_string(ms), {"--size", "1024x768"}, offscreen));
        ASSERT_FALSE(plain.empty());
        EXPECT_TRUE(plain == sized) << ms;
    }
}

// A wide target gets bars: the 4:3 picture sits in the middle of 1920 x 1080.
TEST(Resolution, AWideTargetCentresThePictureBetweenBars) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string file = Shot(35000, "wide", {"--size", "1920x1080"});
    const std::string out = CommandOutput("ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(out.size(), 1920u * 1080u * 3u);
    long lit[3] = {0, 0, 0};  // left bar, picture, right bar, along row 540
    for (int x = 0; x < 1920; ++x) {
        const size_t i = (540u * 1920u + static_cast<size_t>(x)) * 3u;
        const int sum = static_cast<uint8_t>(out[i]) + static_cast<uint8_t>(out[i + 1]) + static_cast<uint8_t>(out[i + 2]);
        lit[x < 240 ? 0 : x < 1680 ? 1 : 2] += sum > 30;
    }
    EXPECT_EQ(lit[0], 0);
    EXPECT_EQ(lit[2], 0);
    EXPECT_GT(lit[1], 700);
}

TEST(Resolution, FourKRecordingIsFrameExactWithItsSound) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string video = TestTempDir() + "/uhd.mp4";
    Child record;
    record.Start({"--data", BuildDir(), "--no-dialogs", "--record", video, "--size", "2880x2160", "--fps", "10",
                  "--from", "30000", "--to", "30500"},
                 {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(record.Wait(900), 0) << record.Stderr();
    const std::string probe = CommandOutput("ffprobe -v error -count_frames -show_entries "
                                            "stream=codec_type,width,height,nb_read_frames -of compact '" +
                                            video + "'");
    EXPECT_NE(probe.find("codec_type=video|width=2880|height=2160|nb_read_frames=6"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
}

TEST(Resolution, SizesAndSamplesItCannotDrawEndInOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::string shot = "100=" + TestTempDir() + "/never.png";
    const Case cases[] = {
        {{"--record", TestTempDir() + "/odd.mp4", "--size", "1025x768"}, "even sides"},
        {{"--shot", shot, "--size", "1024"}, "--size needs"},
        {{"--shot", shot, "--msaa", "3"}, "--msaa needs"},
        {{"--size", "2048x1536"}, "--size applies to"},
        // More samples, or more memory, than this GL offers.
        {{"--shot", shot, "--size", "16384x16384", "--msaa", "8"}, "cannot draw"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data", BuildDir(), "--no-dialogs", "--fixed-fps", "20"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Child run;
        run.Start(args, {"SDL_AUDIODRIVER=dummy"});
        EXPECT_EQ(run.Wait(120), 2) << c.says << "\n" << run.Stderr();
        const std::string err = run.Stderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    }
}

}  // namespace
