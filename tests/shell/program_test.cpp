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

#include "platform/mp3_fixture.h"

// Xlib last: its macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace {

std::string Program() {
    const char* build = std::getenv("ZELVANE_BUILD_DIR");
    return std::string(build ? build : ".") + "/zelvane";
}

// A data folder with a 145-second track and nothing else: every picture is
// missing, which the show survives.
std::string DataDir() {
    static std::string dir = [] {
        const std::string root = TestTempDir() + "/data";
        mkdir(root.c_str(), 0755);
        mkdir((root + "/veri").c_str(), 0755);
        mkdir((root + "/veri/muzikler").c_str(), 0755);
        ToneMp3 tone;
        tone.rate = 22050;
        tone.channels = 1;
        tone.samples = 22050 * 145;
        WriteToneMp3(root + "/veri/muzikler/funk_me.mp3", tone);
        return root;
    }();
    return dir;
}

struct Child {
    pid_t pid = -1;
    std::string errPath;

    // Starts the program with args; its stderr goes to a file.
    void Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        static int counter = 0;
        errPath = TestTempDir() + "/stderr" + std::to_string(++counter) + ".txt";
        std::vector<std::string> all = {Program()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        // The given variables replace the inherited ones of the same name.
        std::vector<std::string> envStore(env);
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            bool replaced = false;
            for (const std::string& given : env)
                replaced = replaced || var.compare(0, var.find('=') + 1, given, 0, given.find('=') + 1) == 0;
            if (!replaced) envStore.push_back(var);
        }
        std::vector<char*> envp;
        for (std::string& e : envStore) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // Exit status, or -1 when it had to be killed after the timeout.
    int Wait(int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    std::string Stderr() const {
        std::ifstream in(errPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The top-level window whose name is `name`, or 0.
Window FindWindow(Display* display, Window root, const char* name) {
    Window parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* windowName = nullptr;
        if (XFetchName(display, children[i], &windowName) && windowName) {
            if (std::string(windowName) == name) found = children[i];
            XFree(windowName);
        }
        if (!found) found = FindWindow(display, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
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
    Window window = 0;
    for (int i = 0; i < 250 && !window; ++i) {
        window = FindWindow(display, DefaultRootWindow(display), "Zelvane 06");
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
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t xvfb = -1;
    {
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "800x600x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            GTEST_SKIP() << "Xvfb is not installed";
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    close(fds[1]);
    char number[16] = {};
    ssize_t got = 0;
    for (int i = 0; i < 200 && got <= 0; ++i) got = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    ASSERT_GT(got, 0);
    const std::string display = ":" + std::string(number).substr(0, std::string(number).find('\n'));

    Child show;
    show.Start({"--data", DataDir(), "--no-dialogs"}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
    const int status = show.Wait(30);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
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
}
