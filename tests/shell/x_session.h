// Driving the running program through the X server the way an author does:
// real key and pointer events (xdotool, XTest) and the screen read back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/mp3_fixture.h"
#include "shell/program_runner.h"

// Xlib last: its macros (None, Bool, ...) would break headers included after it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>


// Each test program is one file: its own copy of these, and a Screen of its
// own beside Xlib's.
namespace {

// The temporary folder (track, data folders, stderr files) goes when every
// test passed; after a failure it stays for a look. A test program adds it
// with ::testing::AddGlobalTestEnvironment.
class RemoveTempDirWhenPassed : public ::testing::Environment {
public:
    void TearDown() override {
        if (::testing::UnitTest::GetInstance()->Passed()) std::filesystem::remove_all(TestTempDir());
    }
};

inline void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline void Xdotool(const std::string& args) {
    const std::string command = "xdotool " + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A key or button held long enough for several frames to see it down.
inline void Tap(const std::string& what, const std::string& down, const std::string& up) {
    Xdotool(down + " " + what);
    Sleep(250);
    Xdotool(up + " " + what);
    Sleep(250);
}
inline void TapKey(const std::string& key) { Tap(key, "keydown", "keyup"); }

// The program under test, ended whatever happens in the test.
struct RunningShow {
    Child child;
    bool done = false;
    ~RunningShow() {
        if (!done) child.Wait(0);
    }
    // The exit status once it ends by itself (after an Escape the test sent).
    int WaitForExit(int seconds) {
        done = true;
        return child.Wait(seconds);
    }
    // Escape, then the exit status.
    int Quit() {
        Xdotool("key Escape");
        return WaitForExit(20);
    }
};

struct Screen {
    int width = 0, height = 0;
    std::vector<uint8_t> grey;  // one value per pixel: (r + g + b) / 3
    std::vector<uint8_t> rgb;   // three per pixel

    int At(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
    int Red(int x, int y) const { return rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    int Green(int x, int y) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + 1]; }
    int Blue(int x, int y) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + 2]; }
    // True when rows [top, bottom) are the same in both pictures.
    bool SameRows(const Screen& other, int top, int bottom) const {
        return SameArea(other, 0, top, width, bottom);
    }
    // True when the area [left, right) x [top, bottom) is the same in both.
    bool SameArea(const Screen& other, int left, int top, int right, int bottom) const {
        if (other.width != width || other.height != height || rgb.empty() || other.rgb.empty()) return false;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                for (int c = 0; c < 3; ++c)
                    if (rgb[(static_cast<size_t>(y) * width + x) * 3 + c] !=
                        other.rgb[(static_cast<size_t>(y) * width + x) * 3 + c])
                        return false;
        return true;
    }
};

inline Screen Capture(Display* display) {
    Screen screen;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    screen.width = attributes.width;
    screen.height = attributes.height;
    XImage* image = XGetImage(display, root, 0, 0, screen.width, screen.height, AllPlanes, ZPixmap);
    if (!image) return screen;
    screen.grey.resize(static_cast<size_t>(screen.width) * screen.height);
    screen.rgb.resize(static_cast<size_t>(screen.width) * screen.height * 3);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const int r = static_cast<int>((p & image->red_mask) >> 16);
            const int g = static_cast<int>((p & image->green_mask) >> 8);
            const int b = static_cast<int>(p & image->blue_mask);
            const size_t i = static_cast<size_t>(y) * screen.width + x;
            screen.grey[i] = static_cast<uint8_t>((r + g + b) / 3);
            screen.rgb[i * 3] = static_cast<uint8_t>(r);
            screen.rgb[i * 3 + 1] = static_cast<uint8_t>(g);
            screen.rgb[i * 3 + 2] = static_cast<uint8_t>(b);
        }
    }
    XDestroyImage(image);
    return screen;
}

// Slider geometry (pixels from the top-left): the bar at y 735..745 from
// x 50 to 950 drawn at 0.4 grey, the knob 80 x 20 at y 730 drawn at 0.7.
constexpr int kBarGrey = 102;
constexpr int kKnobGrey = 178;
// The overlay's two top lines (frame rate, readout) change every frame, even
// while paused: a still picture is judged from the band down.
constexpr int kBelowTexts = 100;

inline bool Near(int value, int expected) { return value >= expected - 3 && value <= expected + 3; }

// Polls the screen until `done` holds for a capture or the time is up: a
// busy machine may take seconds to draw the frame that shows a key's work.
template <typename Done>
bool WaitFor(Display* display, int ms, Done done, Screen* last = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        Screen screen = Capture(display);
        const bool ok = done(screen);
        if (last) *last = screen;
        if (ok) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(50);
    }
}

// The knob's left edge: between the "0 ms" and "150000 ms" labels only the
// knob (grey) and the loop's ticks (orange) are drawn in row 731; -1 when
// absent.
inline int KnobLeft(const Screen& screen) {
    for (int x = 55; x < 950; ++x)
        if (screen.At(x, 731) > 40 && std::abs(screen.Red(x, 731) - screen.Blue(x, 731)) < 40) return x;
    return -1;
}
// The knob's left edge at show time ms: 9 pixels per 1500 ms from x 50.
inline int KnobAt(int ms) { return 50 + ms * 9 / 1500; }

// Show frames of a data folder without pictures: the letterboxed band is
// lit from row 100, where the loading screen's band (from row 140) is not.
inline bool ShowFramesOfAnEmptyFolder(const Screen& screen) { return screen.At(512, 120) > 200; }

// Whether the overlay is shown: its status line ("FPS: ...") is the only
// thing drawn in the black band above the picture.
inline bool OverlayShown(const Screen& screen) {
    for (int y = 34; y < 52; ++y)
        for (int x = 50; x < 200; ++x)
            if (screen.At(x, y) > 200) return true;
    return false;
}

// The chord (the right button pressed while D is held) until the overlay
// shows. Only show frames look at it (the loading screen's few polls do
// not), so a chord made while the program still loads is lost.
inline bool ShowOverlay(Display* display, int attempts = 20) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Xdotool("keydown d");
        Sleep(250);
        Tap("3", "mousedown", "mouseup");
        Xdotool("keyup d");
        Sleep(300);
        if (OverlayShown(Capture(display))) return true;
    }
    return false;
}

// The cursor to (x, y) of the window: to its top-left corner, then one move
// of half the way, which the pointer acceleration doubles.
inline void MoveCursorTo(int x, int y) {
    Xdotool("mousemove_relative -- -2000 -2000");
    Sleep(300);
    Xdotool("mousemove_relative -- " + std::to_string(x / 2) + " " + std::to_string(y / 2));
    Sleep(300);
}

}  // namespace
