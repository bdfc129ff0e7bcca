// The authoring overlay in the running program, driven through the X server
// the way an author drives it: real key and pointer events (xdotool, XTest)
// and the screen read back. The chord shows the overlay, Space freezes the
// picture, a click on the slider moves the show, Escape ends the program.
// Runs under Xvfb; skipped without a display or xdotool.
#include <gtest/gtest.h>


#include "shell/program_runner.h"
#include "shell/x_session.h"

namespace {

// The knob's left edge in a folder without pictures, where the labels'
// letters are white blocks and the untextured knob is plain grey; -1 when
// absent.
int GreyKnobLeft(const Screen& screen) {
    for (int x = 50; x < 950; ++x)
        if (Near(screen.At(x, 731), kKnobGrey)) return x;
    return -1;
}

TEST(OverlayProgram, ChordSpaceSliderAndEscapeThroughTheXServer) {
    if (!HaveDisplay() || !HaveTool("xdotool"))
        GTEST_SKIP() << "no X display or xdotool";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    RunningShow show;
    show.child.Start({"--data", DataDir(), "--no-dialogs"});
    Sleep(1500);

    // Hidden: nothing in the bottom band where the slider will be.
    Screen screen = Capture(display);
    ASSERT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.At(300, 740), 0);
    EXPECT_EQ(screen.At(500, 740), 0);

    // The chord: the right button pressed while D is held, tried again
    // until it lands (the loading screen does not look at it).
    ASSERT_TRUE(ShowOverlay(display)) << "the chord should show the overlay\n" << show.child.Stderr();
    ASSERT_TRUE(WaitFor(display, 20000, [](const Screen& s) { return GreyKnobLeft(s) >= 0; }, &screen))
        << "the knob on the slider";
    EXPECT_EQ(screen.At(300, 731), 0);  // above the bar, away from the knob
    // The show has only begun (however long the chord took to land).
    EXPECT_GE(GreyKnobLeft(screen), KnobAt(0));
    EXPECT_LE(GreyKnobLeft(screen), KnobAt(40000)) << "the knob near the left end";

    // Playing: the knob and its label move.
    Screen later;
    EXPECT_TRUE(WaitFor(display, 20000, [&](const Screen& s) { return !screen.SameRows(s, kBelowTexts, 768); }))
        << "the show should be running";

    // Space pauses: the picture below the frame-rate line stands still
    // (once the frame that saw Space is on the screen).
    TapKey("space");
    EXPECT_TRUE(WaitFor(display, 20000, [&](const Screen& s) {
        screen = s;
        Sleep(1000);
        return screen.SameRows(Capture(display), kBelowTexts, 768);
    })) << "Space should freeze the picture";

    // The cursor to (500, 740).
    MoveCursorTo(500, 740);
    EXPECT_TRUE(WaitFor(display, 20000, [](const Screen& s) { return s.At(515, 760) == 255; }, &screen))
        << "cursor drawn at (500, 740)";
    EXPECT_EQ(screen.At(496, 760), 0);
    EXPECT_EQ(screen.At(534, 760), 0);

    // A click there seeks to (500 - 50) / 9 * 1500 = 75000 ms: the knob's
    // left edge lands on x 500, and the show stays paused there.
    Tap("1", "mousedown", "mouseup");
    EXPECT_TRUE(WaitFor(display, 20000, [](const Screen& s) { return GreyKnobLeft(s) == KnobAt(75000); }, &screen))
        << GreyKnobLeft(screen);
    EXPECT_TRUE(Near(screen.At(570, 731), kKnobGrey)) << screen.At(570, 731);
    EXPECT_TRUE(Near(screen.At(502, 731), kKnobGrey)) << screen.At(502, 731);
    EXPECT_EQ(screen.At(497, 731), 0);
    EXPECT_EQ(screen.At(140, 731), 0) << "the knob left the start";
    Sleep(800);
    later = Capture(display);
    EXPECT_TRUE(screen.SameRows(later, kBelowTexts, 768)) << "a seek leaves the show paused";

    // Space resumes from there.
    TapKey("space");
    screen = Capture(display);
    EXPECT_TRUE(WaitFor(display, 20000, [&](const Screen& s) { return !screen.SameRows(s, kBelowTexts, 768); },
                        &later))
        << "Space should resume the show";
    EXPECT_GE(GreyKnobLeft(later), KnobAt(75000)) << "resumed at 75000 ms";
    EXPECT_LE(GreyKnobLeft(later), KnobAt(90000)) << "resumed at 75000 ms";

    // Escape ends the program with status 0.
    TapKey("Escape");
    EXPECT_EQ(show.WaitForExit(60), 0) << show.child.Stderr();
    XCloseDisplay(display);
}

// The same controls with taps that take no time at all, as automation and
// remote desktops send them: each works on its first try.
TEST(OverlayProgram, InstantTapsWorkOnTheFirstTry) {
    if (!HaveDisplay() || !HaveTool("xdotool"))
        GTEST_SKIP() << "no X display or xdotool";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    RunningShow show;
    show.child.Start({"--data", DataDir(), "--no-dialogs"});
    // Past the loading screen: only show frames look at the chord.
    ASSERT_TRUE(WaitFor(display, 60000, ShowFramesOfAnEmptyFolder)) << show.child.Stderr();

    // One chord: D down, a click of the right button, D up, all at once.
    Xdotool("keydown d click 3 keyup d");
    Screen screen;
    ASSERT_TRUE(WaitFor(display, 20000, [](const Screen& s) { return Near(s.At(300, 740), kBarGrey); }))
        << "one instant chord should show the overlay\n" << show.child.Stderr();

    // One tap of Space freezes the picture (once the frame that saw it is
    // on the screen).
    Xdotool("key space");
    EXPECT_TRUE(WaitFor(display, 20000, [&](const Screen& s) {
        screen = s;
        Sleep(800);
        return screen.SameRows(Capture(display), kBelowTexts, 768);
    })) << "one Space tap should pause";

    // One click on the slider at x 500 seeks to 75000 ms.
    Xdotool("mousemove_relative -- -2000 -2000");
    Sleep(200);
    Xdotool("mousemove_relative -- 250 370");
    Sleep(200);
    Xdotool("click 1");
    EXPECT_TRUE(WaitFor(display, 20000, [](const Screen& s) { return GreyKnobLeft(s) == KnobAt(75000); }, &screen))
        << "one click should seek to 75000 ms, not " << GreyKnobLeft(screen);
    EXPECT_EQ(screen.At(140, 731), 0) << "the knob left the start";

    // One tap of Escape ends the program with status 0.
    Xdotool("key Escape");
    EXPECT_EQ(show.WaitForExit(60), 0) << show.child.Stderr();
    XCloseDisplay(display);
}

const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new RemoveTempDirWhenPassed);

}  // namespace
