// A web page runs no helper programs: there is no encoder to find and none
// starts (the page says in one line that --record does not work there).
#include "platform/child_process.h"

namespace platform {

std::string FindProgramOnPath(const std::string&) { return std::string(); }

ChildProcess::~ChildProcess() = default;

std::string ChildProcess::HandedFileName(int) { return std::string(); }

bool ChildProcess::Start(const std::string&, const std::vector<std::string>&, int, const std::string&,
                         std::string* why) {
    if (why) *why = "a web page runs no helper programs";
    return false;
}

bool ChildProcess::Write(const uint8_t*, size_t) { return false; }
void ChildProcess::CloseInput() {}
bool ChildProcess::Ended() { return true; }
void ChildProcess::Wait() {}
void ChildProcess::Kill() {}
bool ChildProcess::Succeeded() const { return false; }
std::string ChildProcess::EndText() const { return "never started"; }

}  // namespace platform
