// Recording the show to video and playing it on any display: a short
// recording checked with ffprobe and against --shot, the error paths, and
// --fit on a 1920 x 1080 screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/program_runner.h"
#include "support/test_io.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::string Probe(const std::string& file, const std::string& stream, const std::string& entry) {
    std::string value = CommandOutput("ffprobe -v error -select_streams " + stream + " -count_frames -show_entries stream=" +
                                entry + " -of default=noprint_wrappers=1:nokey=1 '" + file + "'");
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

// The picture of `file` (a video frame or a PNG) as raw RGB.
std::vector<uint8_t> Rgb(const std::string& file, int frame = -1) {
    const std::string select = frame >= 0 ? " -vf 'select=eq(n\\," + std::to_string(frame) + ")' -vframes 1" : "";
    const std::string out = CommandOutput("ffmpeg -v error -i '" + file + "'" + select + " -f rawvideo -pix_fmt rgb24 -");
    return std::vector<uint8_t>(out.begin(), out.end());
}

}  // namespace

TEST(Record, ShortRecordingIsFrameExactWithItsMusic) {
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string video = TestTempDir() + "/short.mp4";
    Child record;
    record.Start({"--data", BuildDir(), "--no-dialogs", "--record", video, "--fps", "30", "--from", "28000", "--to",
                  "30000"},
                 {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(record.Wait(600), 0) << record.Stderr();
    EXPECT_NE(record.Stderr().find("recorded 61 frames"), std::string::npos) << record.Stderr();

    EXPECT_EQ(Probe(video, "v:0", "width"), "1024");
    EXPECT_EQ(Probe(video, "v:0", "height"), "768");
    EXPECT_EQ(Probe(video, "v:0", "r_frame_rate"), "30/1");
    EXPECT_EQ(Probe(video, "v:0", "nb_read_frames"), "61");  // 28000 .. 30000 in 1/30 s steps
    const double videoSeconds = std::stod(Probe(video, "v:0", "duration"));
    const double audioSeconds = std::stod(Probe(video, "a:0", "duration"));
    EXPECT_NEAR(videoSeconds, 61.0 / 30.0, 0.02);
    EXPECT_NEAR(audioSeconds, videoSeconds, 0.05);

    // Frame 30 shows 29000 ms: the same picture as --shot 29000, drawn off
    // screen like the recording (and clear of the shared display's mode).
    const std::string shot = TestTempDir() + "/shot29000.png";
    Child still;
    still.Start({"--data", BuildDir(), "--no-dialogs", "--fixed-fps", "30", "--start", "28000", "--shot",
                 "29000=" + shot},
                {"SDL_AUDIODRIVER=dummy", "DISPLAY="});
    ASSERT_EQ(still.Wait(600), 0) << still.Stderr();
    const std::vector<uint8_t> expected = Rgb(shot);
    const double same = Psnr(Rgb(video, 30), expected);
    const double earlier = Psnr(Rgb(video, 25), expected);
    EXPECT_GT(same, 30.0);           // only the encoder's loss
    EXPECT_GT(same, earlier + 3.0);  // and not a neighbouring moment
}

TEST(Record, ByDefaultRecordsToTheEndOfTheShow) {
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string video = TestTempDir() + "/ending.mkv";
    Child record;
    record.Start({"--data", DataDir(), "--no-dialogs", "--record", video, "--fps", "10", "--from", "142000"},
                 {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(record.Wait(300), 0) << record.Stderr();
    // 142000 .. 143000 in 100 ms steps, the frame at 143000 included.
    EXPECT_NE(record.Stderr().find("recorded 11 frames"), std::string::npos) << record.Stderr();
    EXPECT_EQ(Probe(video, "v:0", "nb_read_frames"), "11");
}

TEST(Record, FailuresLeaveNothingUnderTheFinalName) {
    const std::string folder = TestTempDir() + "/failing";
    mkdir(folder.c_str(), 0755);

    // No ffmpeg on the PATH.
    const std::string missing = folder + "/no-ffmpeg.mp4";
    Child noFfmpeg;
    noFfmpeg.Start({"--data", DataDir(), "--no-dialogs", "--record", missing}, {"PATH=/nonexistent"});
    EXPECT_EQ(noFfmpeg.Wait(30), 1);
    EXPECT_NE(noFfmpeg.Stderr().find("ffmpeg is not installed"), std::string::npos) << noFfmpeg.Stderr();

    // A folder that does not exist.
    Child unwritable;
    unwritable.Start({"--data", DataDir(), "--no-dialogs", "--record", "/nonexistent/folder/show.mp4"});
    EXPECT_EQ(unwritable.Wait(30), 1);
    EXPECT_NE(unwritable.Stderr().find("cannot write /nonexistent/folder/show.mp4"), std::string::npos);

    // An encoder that fails.
    const std::string bin = folder + "/bin";
    mkdir(bin.c_str(), 0755);
    {
        std::ofstream fake(bin + "/ffmpeg");
        fake << "#!/bin/sh\ncat >/dev/null\necho 'Conversion failed!' >&2\nexit 1\n";
    }
    chmod((bin + "/ffmpeg").c_str(), 0755);
    const std::string failed = folder + "/failed.mp4";
    Child failing;
    failing.Start({"--data", DataDir(), "--no-dialogs", "--record", failed, "--fps", "10", "--from", "1000", "--to",
                   "1300"},
                  {"PATH=" + bin + ":/usr/bin:/bin", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(failing.Wait(120), 1);
    EXPECT_NE(failing.Stderr().find("ffmpeg failed: Conversion failed!"), std::string::npos) << failing.Stderr();

    // Neither the files nor their hidden temporary files are left.
    EXPECT_EQ(CommandOutput("ls -A '" + folder + "'"), "bin\n");

    Child badName;
    badName.Start({"--record", folder + "/show.avi"});
    EXPECT_EQ(badName.Wait(10), 2);
}

TEST(Fit, FullHdScreenShowsTheFourByThreePictureCentred) {
    PrivateXvfb xvfb("1920x1080x24");
    if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    Child show;
    show.Start({"--data", BuildDir(), "--no-dialogs", "--fit", "--fixed-fps", "60", "--start", "30000"},
               {"DISPLAY=" + xvfb.display, "SDL_AUDIODRIVER=dummy"});
    Display* display = nullptr;
    for (int i = 0; i < 100 && !display; ++i) {
        display = XOpenDisplay(xvfb.display.c_str());
        if (!display) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(display, nullptr);
    // Wait for the first show frames (the stage is colourful at 30 s).
    long inside = 0, outside = 0;
    for (int attempt = 0; attempt < 160 && inside < 400; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 540, 1920, 1, AllPlanes, ZPixmap);
        if (!image) continue;
        inside = outside = 0;
        for (int x = 0; x < 1920; ++x) {
            const unsigned long p = XGetPixel(image, x, 0);
            const bool lit = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 30;
            if (x < 240 || x >= 1680) outside += lit;
            else inside += lit;
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    kill(show.pid, SIGTERM);  // ends the plain show as Escape does
    EXPECT_EQ(show.Wait(30), 0) << show.Stderr();
    EXPECT_GT(inside, 400) << "the picture fills the 1440-pixel 4:3 area";
    EXPECT_EQ(outside, 0) << "the bars left and right stay black";
}
