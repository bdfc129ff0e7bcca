// A web page runs no helper programs: there is no encoder to find and none
// starts (the page says in one line that --record does not work there).
#include "platform/child_process.h"

namespace platform {

std::string FindProgramOnPath(const std::string&) { return std::string(); }

std::string ProgramMissingText(const std::string& name) { return name + " can't run in a web page"; }

ChildProcess::~ChildProcess() = default;

std::string ChildProcess::HandedFileName(int, int) { return std::string(); }

Result ChildProcess::Start(const std::string&, const std::vector<std::string>&, const std::vector<int>&) {
    return Result::Because("a web page runs no helper programs");
}

ChildProcess::Written ChildProcess::Write(const uint8_t*, size_t, int) { return Written::Closed; }
void ChildProcess::CloseInput() {}
bool ChildProcess::Ended() { return true; }
bool ChildProcess::Wait() { return true; }
void ChildProcess::Kill() {}
bool ChildProcess::Succeeded() const { return false; }
std::string ChildProcess::EndText() const { return "never started"; }
void ChildProcess::ReadMessages() {}

}  // namespace platform
