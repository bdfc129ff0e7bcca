// The part of running a helper program that is the same on every system:
// the tail of its messages and their last line.
#include "platform/child_process.h"

namespace platform {

namespace {

// How much of the child's messages is kept: its last lines.
constexpr size_t kMessageTail = 16384;

}  // namespace

void ChildProcess::KeepMessages(const char* bytes, size_t count) {
    messageTail_.append(bytes, count);
    if (messageTail_.size() > 2 * kMessageTail) messageTail_.erase(0, messageTail_.size() - kMessageTail);
}

std::string ChildProcess::LastMessage(const std::string& naming) {
    ReadMessages();
    std::lock_guard<std::mutex> lock(messagesMutex_);
    size_t end = messageTail_.size();
    while (end > 0) {
        while (end > 0 && (messageTail_[end - 1] == '\n' || messageTail_[end - 1] == '\r')) --end;
        if (end == 0) break;
        const size_t start = messageTail_.find_last_of("\r\n", end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        const std::string line = messageTail_.substr(from, end - from);
        if (!line.empty() && line.find(naming) != std::string::npos) return line;
        end = from;
    }
    return std::string();
}

}  // namespace platform
