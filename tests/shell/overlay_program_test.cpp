// The authoring overlay in the running program, driven through the X server
// the way an author drives it: real key and pointer events (xdotool, XTest)
// and the screen read back. The chord shows the overlay, Space freezes the
// picture, a click on the slider moves the show, Escape ends the program.
// Runs under Xvfb; skipped without a display or xdotool.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/program_runner.h"

// Xlib last: its macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void Xdotool(const std::string& args) {
    const std::string command = "xdotool " + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A key or button held long enough for several frames to see it down.
void Tap(const std::string& what, const std::string& down, const std::string& up) {
    Xdotool(down + " " + what);
    Sleep(250);
    Xdotool(up + " " + what);
    Sleep(250);
}
void TapKey(const std::string& key) { Tap(key, "keydown", "keyup"); }

struct Screen {
    int width = 0, height = 0;
    std::vector<uint8_t> grey;  // one value per pixel: (r + g + b) / 3

    int At(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
    // True when rows [top, bottom) are the same in both pictures.
    bool SameRows(const Screen& other, int top, int bottom) const {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != other.At(x, y)) return false;
        return true;
    }
};

Screen Capture(Display* display) {
    Screen screen;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    screen.width = attributes.width;
    screen.height = attributes.height;
    XImage* image = XGetImage(display, root, 0, 0, screen.width, screen.height, AllPlanes, ZPixmap);
    if (!image) return screen;
    screen.grey.resize(static_cast<size_t>(screen.width) * screen.height);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const int r = static_cast<int>((p & image->red_mask) >> 16);
            const int g = static_cast<int>((p & image->green_mask) >> 8);
            const int b = static_cast<int>(p & image->blue_mask);
            screen.grey[static_cast<size_t>(y) * screen.width + x] = static_cast<uint8_t>((r + g + b) / 3);
        }
    }
    XDestroyImage(image);
    return screen;
}

// Slider geometry (pixels from the top-left): the bar at y 735..745 from
// x 50 to 950 drawn at 0.4 grey, the knob 80 x 20 at y 730 drawn at 0.7.
constexpr int kBarGrey = 102;
constexpr int kKnobGrey = 178;

bool Near(int value, int expected) { return value >= expected - 3 && value <= expected + 3; }

TEST(OverlayProgram, ChordSpaceSliderAndEscapeThroughTheXServer) {
    if (!HaveDisplay() || !HaveTool("xdotool"))
        GTEST_SKIP() << "no X display or xdotool";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    Child show;
    show.Start({"--data", DataDir(), "--no-dialogs"});
    // Whatever fails below, the program does not outlive the test.
    struct Reaper {
        Child& child;
        bool done = false;
        ~Reaper() {
            if (!done) child.Wait(0);
        }
    } reaper{show};
    Sleep(1500);

    // Hidden: nothing in the bottom band where the slider will be.
    Screen screen = Capture(display);
    ASSERT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.At(300, 740), 0);
    EXPECT_EQ(screen.At(500, 740), 0);

    // The chord: the right button pressed while D is held. Only show frames
    // look at it (the loading screen's few polls do not), so a chord made
    // while the program still loads is lost; try again until it lands.
    bool shown = false;
    for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
        Xdotool("keydown d");
        Sleep(250);
        Tap("3", "mousedown", "mouseup");
        Xdotool("keyup d");
        Sleep(300);
        screen = Capture(display);
        shown = Near(screen.At(300, 740), kBarGrey);
    }
    ASSERT_TRUE(shown) << "the chord should show the overlay\n" << show.Stderr();
    EXPECT_EQ(screen.At(300, 731), 0);  // above the bar, away from the knob
    EXPECT_TRUE(Near(screen.At(140, 731), kKnobGrey)) << "the knob near the left end (2 to 15 s)";

    // Playing: the knob and its label move.
    Screen later;
    Sleep(700);
    later = Capture(display);
    EXPECT_FALSE(screen.SameRows(later, 60, 768)) << "the show should be running";

    // Space pauses: the picture below the frame-rate line stands still.
    TapKey("space");
    Sleep(300);
    screen = Capture(display);
    Sleep(1000);
    later = Capture(display);
    EXPECT_TRUE(screen.SameRows(later, 60, 768)) << "Space should freeze the picture";

    // The cursor to the window's top-left corner, then one move of (250, 370)
    // counts, which the acceleration doubles: the cursor lands on (500, 740).
    Xdotool("mousemove_relative -- -2000 -2000");
    Sleep(300);
    Xdotool("mousemove_relative -- 250 370");
    Sleep(300);
    screen = Capture(display);
    EXPECT_EQ(screen.At(515, 760), 255) << "cursor drawn at (500, 740)";
    EXPECT_EQ(screen.At(496, 760), 0);
    EXPECT_EQ(screen.At(534, 760), 0);

    // A click there seeks to (500 - 50) / 9 * 1500 = 75000 ms: the knob's
    // left edge lands on x 500, and the show stays paused there.
    Tap("1", "mousedown", "mouseup");
    screen = Capture(display);
    EXPECT_TRUE(Near(screen.At(570, 731), kKnobGrey)) << screen.At(570, 731);
    EXPECT_TRUE(Near(screen.At(502, 731), kKnobGrey)) << screen.At(502, 731);
    EXPECT_EQ(screen.At(497, 731), 0);
    EXPECT_EQ(screen.At(140, 731), 0) << "the knob left the start";
    Sleep(800);
    later = Capture(display);
    EXPECT_TRUE(screen.SameRows(later, 60, 768)) << "a seek leaves the show paused";

    // Space resumes from there.
    TapKey("space");
    screen = Capture(display);
    Sleep(1000);
    later = Capture(display);
    EXPECT_FALSE(screen.SameRows(later, 60, 768)) << "Space should resume the show";
    EXPECT_TRUE(Near(later.At(540, 731), kKnobGrey)) << "resumed at 75000 ms";

    // Escape ends the program with status 0.
    TapKey("Escape");
    EXPECT_EQ(show.Wait(15), 0) << show.Stderr();
    reaper.done = true;
    XCloseDisplay(display);
}

// The same controls with taps that take no time at all, as automation and
// remote desktops send them: each works on its first try.
TEST(OverlayProgram, InstantTapsWorkOnTheFirstTry) {
    if (!HaveDisplay() || !HaveTool("xdotool"))
        GTEST_SKIP() << "no X display or xdotool";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    Child show;
    show.Start({"--data", DataDir(), "--no-dialogs"});
    struct Reaper {
        Child& child;
        bool done = false;
        ~Reaper() {
            if (!done) child.Wait(0);
        }
    } reaper{show};
    // Past the loading screen: only show frames look at the chord.
    Sleep(2500);

    // One chord: D down, a click of the right button, D up, all at once.
    Xdotool("keydown d click 3 keyup d");
    Screen screen;
    bool shown = false;
    for (int wait = 0; wait < 20 && !shown; ++wait) {
        Sleep(100);
        screen = Capture(display);
        shown = Near(screen.At(300, 740), kBarGrey);
    }
    ASSERT_TRUE(shown) << "one instant chord should show the overlay\n" << show.Stderr();

    // One tap of Space freezes the picture.
    Xdotool("key space");
    Sleep(400);
    screen = Capture(display);
    Sleep(800);
    Screen later = Capture(display);
    EXPECT_TRUE(screen.SameRows(later, 60, 768)) << "one Space tap should pause";

    // One click on the slider at x 500 seeks to 75000 ms.
    Xdotool("mousemove_relative -- -2000 -2000");
    Sleep(200);
    Xdotool("mousemove_relative -- 250 370");
    Sleep(200);
    Xdotool("click 1");
    Sleep(400);
    screen = Capture(display);
    EXPECT_TRUE(Near(screen.At(502, 731), kKnobGrey)) << "one click should seek to 75000 ms";
    EXPECT_EQ(screen.At(140, 731), 0) << "the knob left the start";

    // One tap of Escape ends the program with status 0.
    Xdotool("key Escape");
    EXPECT_EQ(show.Wait(15), 0) << show.Stderr();
    reaper.done = true;
    XCloseDisplay(display);
}

// The temporary folder (track, stderr files) goes when every test passed;
// after a failure it stays for a look.
class RemoveTempDirWhenPassed : public ::testing::Environment {
public:
    void TearDown() override {
        if (::testing::UnitTest::GetInstance()->Passed()) std::filesystem::remove_all(TestTempDir());
    }
};
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new RemoveTempDirWhenPassed);

}  // namespace
