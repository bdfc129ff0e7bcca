// The authoring tools in the running program, driven through the X server
// with real key and pointer events: an A-B loop around the cut from the
// intro to the stage comes back to the very picture of its start; frame
// steps while paused move the show by exactly 20 ms (25 of them are one
// 500 ms beat); a picture replaced under --watch shows in the next frames and
// a damaged replacement leaves it; a picture written slowly in place is
// reloaded once, whole; without --watch only R, with the overlay shown,
// reloads. Runs under Xvfb; skipped without a display or xdotool.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "shell/program_runner.h"
#include "shell/x_session.h"

namespace {

bool HaveBakedContent() { return access((BuildDir() + "/veri/model/anim/dans.abin").c_str(), R_OK) == 0; }

// The picture band (the letterboxed 3D picture, no overlay element in it).
constexpr int kBandTop = 100;
constexpr int kBandBottom = 668;
// The overlay's "Edit Sure ms: ..." line.
bool SameEditLine(const Screen& a, const Screen& b) { return a.SameArea(b, 40, 700, 420, 725); }

class AuthoringProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay() || !HaveTool("xdotool")) GTEST_SKIP() << "no X display or xdotool";
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    // The baked show on a 4 fps virtual clock (250 ms a frame, whatever
    // the renderer's speed), the overlay shown, paused at 13500 ms by a
    // click on the slider.
    void StartPausedAt13500() {
        if (!HaveBakedContent()) GTEST_SKIP() << "no baked content under " << BuildDir();
        show.child.Start({"--data", BuildDir(), "--no-dialogs", "--fixed-fps", "4"});
        Sleep(1500);
        ASSERT_TRUE(ShowOverlay(display)) << show.child.Stderr();
        MoveCursorTo(134, 740);
        PauseAt13500();
    }
    void PauseAt13500() {
        Xdotool("click 1");
        ASSERT_TRUE(WaitFor(display, 20000, [](const Screen& s) { return KnobLeft(s) == KnobAt(13500); }))
            << "a click at x 134 pauses at 13500 ms";
        Sleep(400);
    }
    // One key, then the frame that shows it: the edit line changes.
    void StepWith(const std::string& key) {
        const Screen before = Capture(display);
        Xdotool("key " + key);
        ASSERT_TRUE(WaitFor(display, 20000, [&](const Screen& s) { return !SameEditLine(s, before); }))
            << key << " should move the paused show";
    }

    Display* display = nullptr;
    RunningShow show;
};

TEST_F(AuthoringProgram, ALoopAroundACutComesBackToThePictureOfItsStart) {
    StartPausedAt13500();
    if (HasFatalFailure() || IsSkipped()) return;
    // A at 13500, six beats on, B at 16500: the cut to the stage at 15000
    // lies inside.
    Xdotool("key a");
    Sleep(300);
    for (int beat = 0; beat < 6; ++beat) ASSERT_NO_FATAL_FAILURE(StepWith("Up"));
    Xdotool("key b");
    Screen screen;
    ASSERT_TRUE(WaitFor(display, 20000, [](const Screen& s) { return s.Red(140, 734) > 200 && s.Blue(140, 734) < 80; },
                        &screen))
        << "the loop is drawn over the bar from x 131 to 149";
    EXPECT_EQ(KnobLeft(screen), KnobAt(16500));

    // Back to its start and on.
    ASSERT_NO_FATAL_FAILURE(PauseAt13500());
    const Screen start = Capture(display);
    Xdotool("key space");

    // The show plays into the stage (the knob at 15500 ms or later), never
    // past the loop's end, and comes round to the start's very picture.
    bool sawStage = false, cameBack = false;
    for (int sample = 0; sample < 800 && !cameBack; ++sample) {
        const Screen now = Capture(display);
        const int knob = KnobLeft(now);
        ASSERT_GE(knob, KnobAt(13500)) << "sample " << sample;
        ASSERT_LT(knob, KnobAt(16500)) << "sample " << sample << ": past the loop's end";
        if (knob >= KnobAt(15500)) sawStage = true;
        cameBack = sawStage && now.SameRows(start, kBandTop, kBandBottom);
        Sleep(30);
    }
    EXPECT_TRUE(sawStage);
    EXPECT_TRUE(cameBack) << "the picture should come back to the loop's start";
    EXPECT_EQ(show.Quit(), 0) << show.child.Stderr();
}

TEST_F(AuthoringProgram, FrameStepsWhilePausedMoveTheShowByExactly20Ms) {
    StartPausedAt13500();
    if (HasFatalFailure() || IsSkipped()) return;
    const Screen at13500 = Capture(display);

    // 25 frame steps: 13500 + 25 x 20 = 14000 ms.
    for (int frame = 0; frame < 25; ++frame) ASSERT_NO_FATAL_FAILURE(StepWith("Right"));
    Sleep(300);
    const Screen stepped = Capture(display);
    EXPECT_FALSE(stepped.SameRows(at13500, kBandTop, kBandBottom));

    // One beat from 13500: the same moment, the same picture, the same line.
    ASSERT_NO_FATAL_FAILURE(PauseAt13500());
    ASSERT_TRUE(SameEditLine(Capture(display), at13500));
    ASSERT_NO_FATAL_FAILURE(StepWith("Up"));
    Sleep(300);
    const Screen beat = Capture(display);
    EXPECT_TRUE(beat.SameRows(stepped, kBandTop, kBandBottom)) << "25 frames should be one beat";
    EXPECT_TRUE(SameEditLine(beat, stepped));

    // And 25 steps back are where it started.
    for (int frame = 0; frame < 25; ++frame) ASSERT_NO_FATAL_FAILURE(StepWith("Left"));
    Sleep(300);
    const Screen back = Capture(display);
    EXPECT_TRUE(back.SameRows(at13500, kBandTop, kBandBottom));
    EXPECT_TRUE(SameEditLine(back, at13500));
    EXPECT_EQ(show.Quit(), 0) << show.child.Stderr();
}

// A data folder of its own: the track and the intro's background picture,
// which fills the picture band (tinted by what is drawn over it).
class WatchProgram : public AuthoringProgram {
protected:
    void SetUp() override {
        AuthoringProgram::SetUp();
        if (IsSkipped()) return;
        if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
        static int counter = 0;
        data = TestTempDir() + "/watch" + std::to_string(++counter);
        std::filesystem::create_directories(data + "/veri/resim");
        std::filesystem::create_directories(data + "/veri/muzikler");
        std::filesystem::copy_file(DataDir() + "/veri/muzikler/funk_me.mp3", data + "/veri/muzikler/funk_me.mp3");
        Background("red");
    }
    // The background in one colour, put in place by a rename as the bake does.
    void Background(const char* colour) {
        const std::string temp = BackgroundFile(colour);
        if (!temp.empty()) {
            ASSERT_EQ(std::rename(temp.c_str(), background().c_str()), 0);
        }
    }
    // ... written to a file of its own (empty on failure).
    std::string BackgroundFile(const char* colour) {
        const std::string temp = data + "/veri/resim/.incoming-" + colour + ".jpg";
        const std::string command = std::string("convert -size 256x256 xc:") + colour + " -quality 95 '" + temp + "'";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << command;
        return status == 0 ? temp : std::string();
    }
    std::string background() const { return data + "/veri/resim/arka.jpg"; }
    // The 1 ms a frame clock keeps the show in the intro for the whole test.
    void Start(bool watch) {
        std::vector<std::string> args = {"--data", data, "--no-dialogs", "--fixed-fps", "1000"};
        if (watch) args.push_back("--watch");
        show.child.Start(args);
    }
    static bool Reddish(const Screen& s) { return s.Red(100, 400) > s.Blue(100, 400) + 40; }
    static bool Bluish(const Screen& s) { return s.Blue(100, 400) > s.Red(100, 400) + 40; }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    std::string data;
};

TEST_F(WatchProgram, AReplacedPictureShowsAndADamagedOneLeavesIt) {
    Start(true);
    ASSERT_TRUE(WaitFor(display, 20000, Reddish)) << show.child.Stderr();

    Background("blue");
    EXPECT_TRUE(WaitFor(display, 20000, Bluish)) << "the new picture in the next frames";

    // Damaged: the blue picture stays, and one line says so.
    std::vector<uint8_t> garbage(5000, 0x5A);
    const std::string temp = data + "/veri/resim/.damaged";
    FILE* out = std::fopen(temp.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(garbage.data(), 1, garbage.size(), out);
    std::fclose(out);
    ASSERT_EQ(std::rename(temp.c_str(), background().c_str()), 0);
    Sleep(1500);
    EXPECT_TRUE(Bluish(Capture(display)));

    EXPECT_EQ(show.Quit(), 0);
    const std::string err = show.child.Stderr();
    EXPECT_EQ(Count(err, "veri/resim/arka.jpg: reloaded"), 1) << err;
    EXPECT_EQ(Count(err, "veri/resim/arka.jpg: not reloaded, the old picture stays: "), 1) << err;
}

// Another tool writing the picture slowly over the old one: twelve chunks
// 80 ms apart (ImageMagick keeps a file it writes still for up to about
// 100 ms), in place, then truncating and left empty for 300 ms first (as
// ImageMagick leaves its output while it computes). Each change is reloaded
// once, when whole: never a "not reloaded" line for a file midway.
TEST_F(WatchProgram, APictureWrittenSlowlyIsReloadedOnceWhole) {
    const std::string blue = BackgroundFile("blue");
    const std::string red = BackgroundFile("red");
    ASSERT_FALSE(blue.empty() || red.empty());
    Start(true);
    ASSERT_TRUE(WaitFor(display, 20000, Reddish)) << show.child.Stderr();

    struct Writer {
        const char* name;
        bool truncating;
        std::string picture;
        bool (*shows)(const Screen&);
    };
    for (const Writer& writer : {Writer{"in place", false, blue, Bluish}, Writer{"truncating", true, red, Reddish}}) {
        SCOPED_TRACE(writer.name);
        const std::vector<char> bytes = ReadBytes(writer.picture);
        ASSERT_GT(bytes.size(), 600u);
        // The show runs on in its own process meanwhile.
        FILE* out = std::fopen(background().c_str(), writer.truncating ? "wb" : "r+b");
        ASSERT_NE(out, nullptr);
        if (writer.truncating) Sleep(300);
        const size_t chunk = bytes.size() / 12 + 1;
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            std::fwrite(bytes.data() + at, 1, std::min(chunk, bytes.size() - at), out);
            std::fflush(out);
            Sleep(80);
        }
        // In place over a longer picture: its tail goes last.
        bool wrote = ftruncate(fileno(out), static_cast<off_t>(bytes.size())) == 0;
        wrote = std::fclose(out) == 0 && wrote;
        ASSERT_TRUE(wrote);
        EXPECT_TRUE(WaitFor(display, 20000, writer.shows)) << "the new picture, once written";
    }

    EXPECT_EQ(show.Quit(), 0);
    const std::string err = show.child.Stderr();
    EXPECT_EQ(Count(err, "veri/resim/arka.jpg: reloaded"), 2) << err;
    EXPECT_EQ(Count(err, "not reloaded"), 0) << err;
}

TEST_F(WatchProgram, WithoutWatchOnlyRWithTheOverlayShownReloads) {
    Start(false);
    ASSERT_TRUE(WaitFor(display, 20000, Reddish)) << show.child.Stderr();
    Background("blue");
    Sleep(1000);
    Xdotool("key r");  // the overlay is hidden: no new key does anything
    Sleep(1000);
    EXPECT_TRUE(Reddish(Capture(display)));

    ASSERT_TRUE(ShowOverlay(display));
    Xdotool("key r");
    EXPECT_TRUE(WaitFor(display, 20000, Bluish)) << "R reloads the changed picture";
    EXPECT_EQ(show.Quit(), 0) << show.child.Stderr();
}

const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new RemoveTempDirWhenPassed);

}  // namespace
