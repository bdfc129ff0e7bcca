// The Windows side of child_process.h. The program is looked up on the PATH
// like any Windows program (ffmpeg.exe); starting it and feeding its pipe is
// not there yet, so a recording ends at its start with one line.
#include "platform/child_process.h"

#include <windows.h>

#include <vector>

#include "platform/win32_text.h"

namespace platform {

std::string FindProgramOnPath(const std::string& name) {
    const std::wstring file = Widen(name);
    wchar_t found[MAX_PATH];
    const DWORD n = SearchPathW(nullptr, file.c_str(), L".exe", MAX_PATH, found, nullptr);
    return n > 0 && n < MAX_PATH ? Narrow(found) : std::string();
}

ChildProcess::~ChildProcess() = default;

std::string ChildProcess::HandedFileName() { return std::string(); }

bool ChildProcess::Start(const std::string&, const std::vector<std::string>&, int, const std::string&,
                         std::string* why) {
    *why = "helper programs cannot be started by the Windows build yet";
    return false;
}

bool ChildProcess::Write(const uint8_t*, size_t) { return false; }
void ChildProcess::CloseInput() {}
bool ChildProcess::Ended() { return true; }
void ChildProcess::Wait() {}
void ChildProcess::Kill() {}
bool ChildProcess::Succeeded() const { return false; }
std::string ChildProcess::EndText() const { return "not started"; }
void ChildProcess::Reaped(int, double) {}

}  // namespace platform
