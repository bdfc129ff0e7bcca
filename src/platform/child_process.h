// A helper program run beside the show (the video encoder): started without
// a shell, its arguments as a list, fed through a pipe to its standard
// input, its messages (standard error) read back through a pipe and kept in
// memory, and watched without blocking so that a helper that dies is noticed
// at the next frame. Files it writes or reads are handed to it open, never
// by a name it would open itself. Every wait on it gives up at a stop
// request (platform/stop_request.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

// The program `name` on the PATH, or empty.
std::string FindProgramOnPath(const std::string& name);
// Why `name` can't be run, for a message line ("ffmpeg is not installed
// (Debian package ffmpeg)"; on Windows "ffmpeg.exe is not on the PATH").
std::string ProgramMissingText(const std::string& name);

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // a child still running is killed and reaped
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The name under which the child reaches the open file `fd`, the
    // `position`-th of the files handed to it by Start (counted from 0):
    // "/dev/fd/3" on Linux (the very file, whatever its name is by then),
    // the file's full name on Windows (where the file is held open so that
    // its name can't be moved or replaced while the child runs).
    static std::string HandedFileName(int fd, int position);

    // Starts `program` (a path) with args (args[0] is its name), handing it
    // the open files `handed`. Its standard output goes nowhere. A failure
    // with the reason.
    Result Start(const std::string& program, const std::vector<std::string>& args, const std::vector<int>& handed);
    bool started() const { return pid_ > 0; }

    // How a write ended.
    enum class Written {
        All,      // every byte went in
        Closed,   // the child takes no more (it ended or closed its input)
        Stalled,  // it took nothing for `stallMs` milliseconds
        Stopped,  // a stop request came first
    };
    // Writes every byte to the child's input, waiting while its pipe is full
    // but never longer than stallMs without progress. The child's messages
    // are read meanwhile. For one writing thread; the other calls may come
    // from another.
    Written Write(const uint8_t* data, size_t size, int stallMs);
    // Ends the input: the child sees the end of its stream.
    void CloseInput();

    // Without waiting: whether the child has ended (then its status is kept).
    bool Ended();
    // Waits for the child to end; false when a stop request came first (the
    // child is then still running).
    bool Wait();
    // Ends the child (and anything it started) at once and reaps it.
    void Kill();

    // After the end: whether it exited with status 0, and how it ended
    // otherwise ("exit status 1", "killed by signal 9 (Killed)").
    bool Succeeded() const;
    std::string EndText() const;
    // The processor time the child used, once it has ended.
    double CpuSeconds() const { return cpuSeconds_; }

    // The last line the child wrote to its standard error (the last that
    // holds `naming`, when given), or empty. Its messages are kept in
    // memory (their last 16 KiB), so the reason survives a full disk.
    std::string LastMessage(const std::string& naming = std::string());

private:
    void Reaped(int status, double cpuSeconds) {
        ended_ = true;
        status_ = status;
        cpuSeconds_ = cpuSeconds;
    }
    // Reads whatever the child has written to its standard error, without
    // waiting, and keeps its tail (with messagesMutex_ held).
    void ReadMessages();
    void KeepMessages(const char* bytes, size_t count);
    void CloseMessages();

    int pid_ = -1;
    int input_ = -1;
    int messages_ = -1;         // the read end of the child's standard error
    intptr_t process_ = 0;      // Windows: the process handle
    intptr_t inputHandle_ = 0;  // Windows: our end of the input pipe
    intptr_t inputEvent_ = 0;   // Windows: its overlapped writes' event
    intptr_t messagesHandle_ = 0;  // Windows: the read end of its standard error
    bool ended_ = false;
    int status_ = 0;
    double cpuSeconds_ = 0.0;
    std::mutex messagesMutex_;
    std::string messageTail_;
};

}  // namespace platform
