// A helper program run beside the show (the video encoder): started without
// a shell, its arguments as a list, fed through a pipe to its standard
// input, its messages kept in a file, and watched without blocking so that
// a helper that dies is noticed at the next frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The program `name` on the PATH, or empty.
std::string FindProgramOnPath(const std::string& name);

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // a child still running is killed and reaped
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The name under which the child reads the open file `fd` once it is
    // handed to it by Start.
    static std::string HandedFileName(int fd);

    // Starts `program` (a path) with args (args[0] is its name). Its
    // standard output goes nowhere and its standard error into
    // `messagesPath`; `handedFd`, when not -1, is an open file the child
    // reads as HandedFileName(). False with the reason.
    bool Start(const std::string& program, const std::vector<std::string>& args, int handedFd,
               const std::string& messagesPath, std::string* why);
    bool started() const { return pid_ > 0; }

    // Writes every byte to the child's input; false once the child takes
    // no more (it ended or closed its input). Safe from another thread.
    bool Write(const uint8_t* data, size_t size);
    // Ends the input: the child sees the end of its stream.
    void CloseInput();

    // Without waiting: whether the child has ended (then its status is kept).
    bool Ended();
    // Waits for the child to end.
    void Wait();
    // Ends the child at once and reaps it.
    void Kill();

    // After the end: whether it exited with status 0, and how it ended
    // otherwise ("exit status 1", "killed by signal 9 (Killed)").
    bool Succeeded() const;
    std::string EndText() const;
    // The processor time the child used, once it has ended.
    double CpuSeconds() const { return cpuSeconds_; }

private:
    void Reaped(int status, double cpuSeconds) {
        ended_ = true;
        status_ = status;
        cpuSeconds_ = cpuSeconds;
    }

    int pid_ = -1;
    int input_ = -1;
    intptr_t process_ = 0;      // Windows: the process handle
    intptr_t inputHandle_ = 0;  // Windows: the write end of the pipe
    bool ended_ = false;
    int status_ = 0;
    double cpuSeconds_ = 0.0;
};

}  // namespace platform
