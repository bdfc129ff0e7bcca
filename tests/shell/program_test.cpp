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

// A frame that outlasts what is left of the track (here the X server stops
// answering for 8 s, 2 s before the end) still ends the show: the looping
// track coming round past its end is the show's end, not its start again
// (which would play on for two more minutes).
TEST(Program, AFrameThatOutlastsTheTrackStillEndsTheShow) {
    PrivateXvfb xvfb("1024x768x24");
    if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    Child show;
    show.Start({"--data", DataDir(), "--no-dialogs", "--windowed", "--start", "141000"},
               {"DISPLAY=" + xvfb.display, "SDL_AUDIODRIVER=dummy"});
    // The window is up once the loading lines are out.
    for (int i = 0; i < 100 && show.Stderr().find("robocopmask") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(xvfb.pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(8));
    kill(xvfb.pid, SIGCONT);
    EXPECT_EQ(show.Wait(60), 0) << show.Stderr();
}

TEST(Program, WithoutTheDisplayModeItSaysSoAndEnds) {
    // A display whose only mode is 800 x 600.
    PrivateXvfb xvfb("800x600x24");
    if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    const std::string display = xvfb.display;

    Child show;
    show.Start({"--data", DataDir(), "--no-dialogs"}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
    const int status = show.Wait(30);
    EXPECT_EQ(status, 1) << "a show that could not open is a failure";
    // The show's boxes stay its own; stderr gets one line with the way out.
    EXPECT_EQ(show.Stderr(), "zelvane: display " + display +
                                 ": cannot open the show's window: this display has no 1024 x 768 mode; --fit plays "
                                 "fullscreen at the display's own resolution, --windowed in a window\n");
}

// A data folder whose track is only `ms` long.
std::string ShortTrackDir(int ms) { return TrackOnlyDir("short" + std::to_string(ms), ms); }

// Without its track the show keeps time on silence, plays to the moment a
// run asks for, and ends normally.
TEST(Program, WithoutItsMusicTheShowKeepsTimeInSilence) {
    const std::string empty = TestTempDir() + "/no-music";
    mkdir(empty.c_str(), 0755);
    mkdir((empty + "/veri").c_str(), 0755);
    Child show;
    show.Start({"--data", empty, "--no-dialogs", "--fixed-fps", "30", "--shot", "5000=" + empty + "/x.png"},
               {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(show.Wait(60), 0) << show.Stderr();
    const std::string err = show.Stderr();
    // One line about the track, with the reason (the pictures are missing too).
    const std::string line = "zelvane: veri/muzikler/funk_me.mp3: the show plays on without its music (No such file or directory)\n";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find("funk_me.mp3"), err.rfind("funk_me.mp3")) << err;
    struct stat info;
    EXPECT_EQ(stat((empty + "/x.png").c_str(), &info), 0) << "the shot at 5 s was taken";
}

// A track shorter than the end a run needs would loop for ever: --to and
// --record refuse at once with one line, the plain show says so once and
// plays on.
TEST(Program, ATrackShorterThanTheRunIsCaughtBeforeItStarts) {
    const std::string data = ShortTrackDir(400);
    struct Case {
        std::vector<std::string> args;
        const char* needs;
    };
    const std::string video = TestTempDir() + "/never.mp4";
    const Case cases[] = {
        {{"--fixed-fps", "50", "--to", "20000"}, "this run needs it past 20000 ms"},
        {{"--fixed-fps", "50", "--shot", "3000=" + TestTempDir() + "/never.png"}, "this run needs it past 3000 ms"},
        {{"--record", video, "--to", "20000"}, "this run needs it past 20000 ms"},
    };
    for (const Case& c : cases) {
        if (c.args[0] == "--record" && !HaveTool("ffmpeg")) continue;
        std::vector<std::string> args = {"--data", data, "--no-dialogs"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Child run;
        run.Start(args, {"SDL_AUDIODRIVER=dummy"});
        EXPECT_EQ(run.Wait(60), 1) << c.args[0] << "\n" << run.Stderr();
        EXPECT_NE(run.Stderr().find(std::string("veri/muzikler/funk_me.mp3: the track is only 400 ms long; ") + c.needs),
                  std::string::npos)
            << run.Stderr();
    }
    struct stat info;
    EXPECT_NE(stat(video.c_str(), &info), 0) << "nothing recorded";

    if (!HaveDisplay()) return;
    Child show;
    show.Start({"--data", data, "--no-dialogs", "--windowed"}, {"SDL_AUDIODRIVER=dummy"});
    const std::string warning = "the track is only 400 ms long, shorter than the show (143000 ms)";
    const bool warned = show.WaitForStderr(warning, 120);
    // The 400 ms track goes round several times in two seconds of show.
    if (warned) std::this_thread::sleep_for(std::chrono::seconds(2));
    kill(show.pid, SIGTERM);
    show.Wait(10);
    const std::string err = show.Stderr();
    ASSERT_TRUE(warned) << err;
    EXPECT_EQ(err.find(warning), err.rfind(warning)) << "said once";
}

// FIFOs in place of the track and of a model: nothing waits on them.
TEST(Program, SpecialFilesInPlaceOfAssetsDoNotBlock) {
    const std::string data = TestTempDir() + "/fifos";
    for (const char* dir : {"", "/veri", "/veri/muzikler", "/veri/model", "/veri/resim"})
        mkdir((data + dir).c_str(), 0755);
    for (const char* fifo : {"/veri/muzikler/funk_me.mp3", "/veri/model/nota.bin", "/veri/resim/arka.jpg",
                             "/veri/resim/quorvel.bmp"})
        ASSERT_EQ(mkfifo((data + fifo).c_str(), 0644), 0);
    Child show;
    show.Start({"--data", data, "--no-dialogs", "--fixed-fps", "50", "--to", "1000", "--shot",
                "500=" + data + "/x.png"},
               {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(show.Wait(60), 0) << show.Stderr();
    const std::string err = show.Stderr();
    EXPECT_NE(err.find("veri/model/nota.bin: model not loaded (not a regular file)"), std::string::npos) << err;
    EXPECT_NE(err.find("veri/resim/arka.jpg: picture not loaded (not a regular file)"), std::string::npos) << err;
}

// A shot that cannot be written is a failed run, with a line naming it:
// caught before the show starts when its folder is missing, and when the
// write itself fails.
TEST(Program, AShotThatCannotBeWrittenFailsTheRun) {
    for (const std::string& file : {std::string("/nonexistent-folder/x.png"), std::string("/proc/x.png")}) {
        Child show;
        show.Start({"--data", DataDir(), "--no-dialogs", "--fixed-fps", "50", "--shot", "100=" + file},
                   {"SDL_AUDIODRIVER=dummy"});
        EXPECT_EQ(show.Wait(60), 1) << file << "\n" << show.Stderr();
        EXPECT_NE(show.Stderr().find("zelvane: " + file + ": cannot write"), std::string::npos) << show.Stderr();
    }
    Child frames;
    frames.Start({"--data", DataDir(), "--no-dialogs", "--fixed-fps", "50", "--to", "100", "--frames",
                  "/nonexistent-folder"},
                 {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(frames.Wait(60), 1) << frames.Stderr();
    EXPECT_NE(frames.Stderr().find("/nonexistent-folder: cannot write frames"), std::string::npos) << frames.Stderr();
}
