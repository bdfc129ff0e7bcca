// The Windows side of child_process.h: CreateProcessW with the command line
// quoted the way the C runtime splits it, an anonymous pipe to the child's
// standard input, its standard error into the messages file, and the handed
// file given by the full name of the very file that was opened and checked.
#include "platform/child_process.h"

#include <io.h>
#include <windows.h>

#include <vector>

#include "platform/win32_text.h"

namespace platform {

namespace {

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');  // before the closing quote
    out.push_back(L'"');
    return out;
}

HANDLE AsHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

double Seconds(const FILETIME& time) {
    ULARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    return static_cast<double>(ticks.QuadPart) / 1e7;  // 100 ns ticks
}

}  // namespace

std::string FindProgramOnPath(const std::string& name) {
    const std::wstring file = Widen(name);
    wchar_t found[MAX_PATH];
    const DWORD n = SearchPathW(nullptr, file.c_str(), L".exe", MAX_PATH, found, nullptr);
    return n > 0 && n < MAX_PATH ? Narrow(found) : std::string();
}

std::string ChildProcess::HandedFileName(int fd) {
    // The open file's own full name: a name swapped in since the check
    // would not be this one.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return std::string();
    std::vector<wchar_t> name(32768);
    const DWORD n = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    if (n == 0 || n >= name.size()) return std::string();
    return Narrow(name.data());
}

ChildProcess::~ChildProcess() {
    if (started() && !ended_) Kill();
    CloseInput();
    if (process_) CloseHandle(AsHandle(process_));
    process_ = 0;
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, int,
                         const std::string& messagesPath, std::string* why) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 20)) {
        *why = ErrorText(GetLastError());
        return false;
    }
    // Only the child's end is inherited.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    // Shared for deleting: the file is removed after the child ends, and
    // Wine may still be closing the child's copy of the handle then.
    const HANDLE messages = CreateFileW(Widen(messagesPath).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    auto closeAll = [&] {
        CloseHandle(readEnd);
        if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
        if (messages != INVALID_HANDLE_VALUE) CloseHandle(messages);
    };
    if (nul == INVALID_HANDLE_VALUE || messages == INVALID_HANDLE_VALUE) {
        *why = ErrorText(GetLastError());
        closeAll();
        CloseHandle(writeEnd);
        return false;
    }

    std::wstring commandLine;
    for (const std::string& arg : args) {
        if (!commandLine.empty()) commandLine.push_back(L' ');
        commandLine += Quoted(Widen(arg));
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = nul;
    startup.hStdError = messages;
    PROCESS_INFORMATION info = {};
    const BOOL created = CreateProcessW(Widen(program).c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    const DWORD error = GetLastError();
    closeAll();
    if (!created) {
        *why = ErrorText(error);
        CloseHandle(writeEnd);
        return false;
    }
    CloseHandle(info.hThread);
    process_ = reinterpret_cast<intptr_t>(info.hProcess);
    inputHandle_ = reinterpret_cast<intptr_t>(writeEnd);
    pid_ = static_cast<int>(info.dwProcessId);
    ended_ = false;
    return true;
}

bool ChildProcess::Write(const uint8_t* data, size_t size) {
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!inputHandle_ || !WriteFile(AsHandle(inputHandle_), data, chunk, &written, nullptr)) return false;
        data += written;
        size -= written;
    }
    return true;
}

void ChildProcess::CloseInput() {
    if (inputHandle_) CloseHandle(AsHandle(inputHandle_));
    inputHandle_ = 0;
}

bool ChildProcess::Ended() {
    if (ended_ || !started()) return ended_;
    if (WaitForSingleObject(AsHandle(process_), 0) != WAIT_OBJECT_0) return false;
    DWORD code = 1;
    GetExitCodeProcess(AsHandle(process_), &code);
    FILETIME created, exited, kernel, user;
    double cpu = 0.0;
    if (GetProcessTimes(AsHandle(process_), &created, &exited, &kernel, &user)) cpu = Seconds(kernel) + Seconds(user);
    Reaped(static_cast<int>(code), cpu);
    return true;
}

void ChildProcess::Wait() {
    if (ended_ || !started()) return;
    WaitForSingleObject(AsHandle(process_), INFINITE);
    Ended();
}

void ChildProcess::Kill() {
    if (!started() || ended_) return;
    TerminateProcess(AsHandle(process_), 1);
    Wait();
}

bool ChildProcess::Succeeded() const { return ended_ && status_ == 0; }

std::string ChildProcess::EndText() const {
    if (!ended_) return "still running";
    return "exit status " + std::to_string(static_cast<unsigned>(status_));
}

}  // namespace platform
