// The real program as a user starts it: options, the fullscreen window on
// the X display, the close message, the end of the show, and a display that
// has no 1024 x 768 mode. Runs under Xvfb.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/program_runner.h"

// Xlib last: its macros (None, Bool, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Windows come and go while the tree is walked (other programs on the same
// display start and end): a window that vanished is simply not the one.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// The process that owns `window`, as SDL records it in _NET_WM_PID, or -1.
long WindowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && format == 32) {
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return pid;
}

// The window named `name` that process `pid` made, or 0. Other tests may
// run a show with the same caption on the same display at the same time.
Window FindWindow(Display* display, Window root, const char* name, pid_t pid) {
    Window parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* windowName = nullptr;
        if (XFetchName(display, children[i], &windowName) && windowName) {
            if (std::string(windowName) == name && WindowPid(display, children[i]) == pid) found = children[i];
            XFree(windowName);
        }
        if (!found) found = FindWindow(display, children[i], name, pid);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

TEST(Program, HelpVersionAndBadOptions) {
    Child help;
    help.Start({"--help"});
    EXPECT_EQ(help.Wait(10), 0);
    Child bad;
    bad.Start({"--fixed-fps", "zero"});
    EXPECT_EQ(bad.Wait(10), 2);
    const std::string err = bad.Stderr();
    EXPECT_NE(err.find("--fixed-fps"), std::string::npos);
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    Child unknown;
    unknown.Start({"--bogus"});
    EXPECT_EQ(unknown.Wait(10), 2);
    Child missingData;
    missingData.Start({"--data", "/nonexistent/folder"});
    EXPECT_EQ(missingData.Wait(10), 2);
}

TEST(Program, OpensTheFullscreenWindowAndQuitsOnTheCloseMessage) {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    Child show;
    show.Start({"--data", DataDir(), "--no-dialogs"}, {"SDL_AUDIODRIVER=dummy"});
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(&IgnoreXErrors);
    Window window = 0;
    for (int i = 0; i < 250 && !window; ++i) {
        window = FindWindow(display, DefaultRootWindow(display), "Zelvane 06", show.pid);
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ASSERT_NE(window, 0u) << show.Stderr();
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.width, 1024);
    EXPECT_EQ(attributes.height, 768);
    Window child;
    int x = -1, y = -1;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // The window manager's close: WM_DELETE_WINDOW.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    EXPECT_EQ(show.Wait(20), 0) << show.Stderr();
    XCloseDisplay(display);
}

TEST(Program, RunsToTheEndOfTheShowAndExitsZero) {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    Child show;
    show.Start({"--data", DataDir(), "--no-dialogs", "--fixed-fps", "60", "--start", "141500"});
    EXPECT_EQ(show.Wait(120), 0) << show.Stderr();
    // Every picture is missing here: the show says so and goes on.
    EXPECT_NE(show.Stderr().find("Failed to open DIB file veri/arabirim/font.bmp."), std::string::npos);
}

TEST(Program, WithoutTheDisplayModeItSaysSoAndEnds) {
    // A display whose only mode is 800 x 600.
    PrivateXvfb xvfb("800x600x24");
    if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    const std::string display = xvfb.display;

    Child show;
    show.Start({"--data", DataDir(), "--no-dialogs"}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
    const int status = show.Wait(30);
    EXPECT_EQ(status, 0);
    const std::string err = show.Stderr();
    const size_t mode = err.find("Hata: Tam Ekran acilamiyor program kapatilacak!");
    const size_t window = err.find("Zelvane 06: Pencere Olusturulamadi!");
    const size_t program = err.find("Zelvane 06: Program acilamadi!");
    ASSERT_NE(mode, std::string::npos) << err;
    ASSERT_NE(window, std::string::npos) << err;
    ASSERT_NE(program, std::string::npos) << err;
    EXPECT_LT(mode, window);
    EXPECT_LT(window, program);
    EXPECT_NE(err.find("--fit"), std::string::npos) << "the way out is named";
}

TEST(Program, ASaveRunWithoutMusicEndsInsteadOfWaitingForEver) {
    const std::string empty = TestTempDir() + "/no-music";
    mkdir(empty.c_str(), 0755);
    mkdir((empty + "/veri").c_str(), 0755);
    Child show;
    show.Start({"--data", empty, "--no-dialogs", "--fixed-fps", "30", "--shot", "5000=" + empty + "/x.png"},
               {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(show.Wait(60), 1);
    const std::string err = show.Stderr();
    EXPECT_NE(err.find("FMOD Hata! (4) The sound file could not be found."), std::string::npos) << err;
    EXPECT_NE(err.find("the show clock cannot move"), std::string::npos) << err;
}
