// Runs the real program as a child process for the program-level tests:
// arguments and extra environment in, exit status and stderr out; plus a
// private Xvfb for tests that need a display of their own size.
#pragma once

#include <fcntl.h>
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
#include "support/test_io.h"

extern char** environ;


inline std::string Program() { return BuildDir() + "/zelvane"; }

// A data folder `name` under the temporary folder holding only a track of
// `ms` milliseconds (a mono tone).
inline std::string TrackOnlyDir(const std::string& name, int ms) {
    const std::string root = TestTempDir() + "/" + name;
    mkdir(root.c_str(), 0755);
    mkdir((root + "/veri").c_str(), 0755);
    mkdir((root + "/veri/muzikler").c_str(), 0755);
    ToneMp3 tone;
    tone.rate = 22050;
    tone.channels = 1;
    tone.samples = static_cast<int>(22050LL * ms / 1000);
    WriteToneMp3(root + "/veri/muzikler/funk_me.mp3", tone);
    return root;
}

// A data folder with a 145-second track and nothing else: every picture is
// missing, which the show survives.
inline std::string DataDir() {
    static const std::string dir = TrackOnlyDir("data", 145000);
    return dir;
}

struct Child {
    pid_t pid = -1;
    std::string errPath;

    // Starts the program with args; its stderr goes to a file (or to the
    // terminal `errPath` names when it is set beforehand). `launcher`, when
    // given, is a command that ends by running the rest of its arguments
    // (the program and args), e.g. a shell that first changes folder.
    void Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
               const std::vector<std::string>& launcher = {}) {
        static int counter = 0;
        if (errPath.empty()) errPath = TestTempDir() + "/stderr" + std::to_string(++counter) + ".txt";
        std::vector<std::string> all = launcher;
        all.push_back(Program());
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
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                         errPath.rfind("/dev/", 0) == 0 ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // Exit status, or -1 when it had to be killed after the timeout.
    int Wait(int seconds) {
        if (pid <= 0) return -1;  // never started: kill(-1) would end every process we may signal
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

    // Waits until stderr holds `text` (true), the program has ended or the
    // time is up (false).
    bool WaitForStderr(const std::string& text, int seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Stderr().find(text) != std::string::npos) return true;
            if (pid <= 0 || kill(pid, 0) != 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Stderr().find(text) != std::string::npos;
    }
};

inline bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}


// A private X server with one screen of the given size ("800x600x24"); the
// display name is empty when Xvfb could not start.
struct PrivateXvfb {
    pid_t pid = -1;
    std::string display;

    explicit PrivateXvfb(const std::string& screen) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid = -1;
            close(fds[0]);
            return;
        }
        char number[16] = {};
        ssize_t got = 0;
        for (int i = 0; i < 200 && got <= 0; ++i) got = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (got > 0) display = ":" + std::string(number).substr(0, std::string(number).find('\n'));
    }
    ~PrivateXvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};
