#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

// The handed file sits at this descriptor in the child.
constexpr int kHandedDescriptor = 3;

double Seconds(const struct rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

std::string FindProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

std::string ChildProcess::HandedFileName(int) { return "/dev/fd/" + std::to_string(kHandedDescriptor); }

ChildProcess::~ChildProcess() {
    if (started() && !ended_) Kill();
    CloseInput();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, int handedFd,
                         const std::string& messagesPath, std::string* why) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    // A child that has died shows as a failed write, not as a signal.
    signal(SIGPIPE, SIG_IGN);
    // The handed file must not already sit at the descriptor it goes to:
    // a dup2 onto itself would leave it closed in the child.
    int handed = -1;
    if (handedFd >= 0) {
        handed = fcntl(handedFd, F_DUPFD_CLOEXEC, kHandedDescriptor + 1);
        if (handed < 0) {
            *why = std::strerror(errno);
            close(fds[0]);
            close(fds[1]);
            return false;
        }
    }
    std::vector<std::string> argsCopy(args);
    std::vector<char*> argv;
    for (std::string& a : argsCopy) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, messagesPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (handed >= 0) posix_spawn_file_actions_adddup2(&actions, handed, kHandedDescriptor);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (handed >= 0) close(handed);
    if (spawned != 0) {
        *why = std::strerror(spawned);
        close(fds[1]);
        return false;
    }
    pid_ = pid;
    input_ = fds[1];
    ended_ = false;
    return true;
}

bool ChildProcess::Write(const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(input_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void ChildProcess::CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

bool ChildProcess::Ended() {
    if (ended_ || !started()) return ended_;
    int status = 0;
    struct rusage usage = {};
    pid_t done;
    while ((done = wait4(pid_, &status, WNOHANG, &usage)) < 0 && errno == EINTR) {
    }
    if (done == pid_) Reaped(status, Seconds(usage));
    return ended_;
}

void ChildProcess::Wait() {
    if (ended_ || !started()) return;
    int status = 0;
    struct rusage usage = {};
    while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    Reaped(status, Seconds(usage));
}

void ChildProcess::Kill() {
    if (!started() || ended_) return;
    kill(pid_, SIGKILL);
    Wait();
}

bool ChildProcess::Succeeded() const { return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }

std::string ChildProcess::EndText() const {
    if (!ended_) return "still running";
    if (WIFEXITED(status_)) return "exit status " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) {
        const int sig = WTERMSIG(status_);
        return "killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
    }
    return "ended";
}

}  // namespace platform
