#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/stop_request.h"

extern char** environ;

namespace platform {

namespace {

// The handed files sit at these descriptors in the child, in order.
constexpr int kFirstHandedDescriptor = 3;

double Seconds(const struct rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void CloseAll(std::vector<int>& fds) {
    for (int& fd : fds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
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

std::string ProgramMissingText(const std::string& name) {
    return name + " is not installed (Debian package " + name + ")";
}

std::string ChildProcess::HandedFileName(int, int position) {
    return "/dev/fd/" + std::to_string(kFirstHandedDescriptor + position);
}

ChildProcess::~ChildProcess() {
    if (started() && !ended_) Kill();
    CloseInput();
    CloseMessages();
}

Result ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<int>& handed) {
    std::string reason;
    int input[2];
    int messages[2];
    if (pipe2(input, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        return Result::Because(reason);
    }
    if (pipe2(messages, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        close(input[0]);
        close(input[1]);
        return Result::Because(reason);
    }
    std::vector<int> ours = {input[0], messages[1]};  // closed here once the child has its copies
    // A child that has died shows as a failed write, not as a signal.
    signal(SIGPIPE, SIG_IGN);
    // Our ends never block: a write waits in poll, where it can give up.
    fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
    fcntl(messages[0], F_SETFL, fcntl(messages[0], F_GETFL) | O_NONBLOCK);
    // Frames go through in fewer, larger steps (as far as the system allows).
    fcntl(input[1], F_SETPIPE_SZ, 1 << 20);
    // Each handed file must not already sit at a descriptor the handing
    // uses: a dup2 onto itself would leave it closed in the child.
    const int firstFree = kFirstHandedDescriptor + static_cast<int>(handed.size());
    for (int fd : handed) {
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, firstFree);
        if (copy < 0) {
            reason = std::strerror(errno);
            CloseAll(ours);
            close(input[1]);
            close(messages[0]);
            return Result::Because(reason);
        }
        ours.push_back(copy);
    }
    std::vector<std::string> argsCopy(args);
    std::vector<char*> argv;
    for (std::string& a : argsCopy) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, messages[1], 2);
    for (size_t i = 0; i < handed.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, ours[2 + i], kFirstHandedDescriptor + static_cast<int>(i));
    // Its own process group: a Ctrl+C at the terminal reaches the show,
    // which ends the child itself; its signals start as the system's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    CloseAll(ours);
    if (spawned != 0) {
        reason = std::strerror(spawned);
        close(input[1]);
        close(messages[0]);
        return Result::Because(reason);
    }
    pid_ = pid;
    input_ = input[1];
    messages_ = messages[0];
    ended_ = false;
    {
        std::lock_guard<std::mutex> lock(messagesMutex_);
        messageTail_.clear();
    }
    return Result();
}

ChildProcess::Written ChildProcess::Write(const uint8_t* data, size_t size, int stallMs) {
    int64_t lastProgress = NowMs();
    while (size > 0) {
        if (input_ < 0) return Written::Closed;
        const ssize_t n = write(input_, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            lastProgress = NowMs();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Written::Closed;
        // The pipe is full: wait for room, for the child's messages (a
        // child blocked on a full message pipe reads nothing), or for a
        // stop request.
        if (StopRequested()) return Written::Stopped;
        const int64_t left = stallMs - (NowMs() - lastProgress);
        if (left <= 0) return Written::Stalled;
        int messages;
        {
            std::lock_guard<std::mutex> lock(messagesMutex_);
            messages = messages_;
        }
        pollfd fds[3] = {{input_, POLLOUT, 0}, {messages, POLLIN, 0}, {StopRequestDescriptor(), POLLIN, 0}};
        if (poll(fds, 3, static_cast<int>(left < 1000 ? left : 1000)) > 0 && fds[1].revents) ReadMessages();
    }
    return Written::All;
}

void ChildProcess::CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

void ChildProcess::ReadMessages() {
    std::lock_guard<std::mutex> lock(messagesMutex_);
    if (messages_ < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(messages_, buffer, sizeof buffer);
        if (n > 0) {
            KeepMessages(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The child closed its end for good: nothing more will come.
        if (n == 0) {
            close(messages_);
            messages_ = -1;
        }
        return;
    }
}

void ChildProcess::CloseMessages() {
    std::lock_guard<std::mutex> lock(messagesMutex_);
    if (messages_ >= 0) close(messages_);
    messages_ = -1;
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

bool ChildProcess::Wait() {
    while (started() && !Ended()) {
        if (StopRequested()) return false;
        int messages;
        {
            std::lock_guard<std::mutex> lock(messagesMutex_);
            messages = messages_;
        }
        // Its messages are read while it finishes, so it never blocks on them.
        pollfd fds[2] = {{messages, POLLIN, 0}, {StopRequestDescriptor(), POLLIN, 0}};
        if (poll(fds, 2, 50) > 0 && fds[0].revents) ReadMessages();
    }
    ReadMessages();
    return true;
}

void ChildProcess::Kill() {
    if (!started() || ended_) return;
    // The child and whatever it started in its group.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int status = 0;
    struct rusage usage = {};
    while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    Reaped(status, Seconds(usage));
    ReadMessages();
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
