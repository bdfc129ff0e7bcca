// The Windows side of child_process.h: CreateProcessW with the command line
// quoted the way the C runtime splits it, a pipe to the child's standard
// input that our side writes with overlapped writes (so a write can give up
// or be stopped), its standard error into a pipe read without waiting, and
// each handed file given by the full name of the very file that was opened
// and checked (held open by its owner while the child runs).
#include "platform/child_process.h"

#include <io.h>
#include <windows.h>

#include <atomic>
#include <vector>

#include "platform/stop_request.h"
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

// A write goes into the pipe in steps of this much, so that a child that
// takes some of it shows as progress.
constexpr DWORD kWriteStep = 1 << 16;

}  // namespace

std::string FindProgramOnPath(const std::string& name) {
    const std::wstring file = Widen(name);
    wchar_t found[MAX_PATH];
    const DWORD n = SearchPathW(nullptr, file.c_str(), L".exe", MAX_PATH, found, nullptr);
    return n > 0 && n < MAX_PATH ? Narrow(found) : std::string();
}

std::string ProgramMissingText(const std::string& name) { return name + ".exe is not on the PATH"; }

std::string ChildProcess::HandedFileName(int fd, int) {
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
    CloseMessages();
    if (inputEvent_) CloseHandle(AsHandle(inputEvent_));
    inputEvent_ = 0;
    if (process_) CloseHandle(AsHandle(process_));
    process_ = 0;
}

Result ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, const std::vector<int>&) {
    std::string reason;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // The input: a pipe of our own name, our end overlapped, the child's an
    // ordinary inheritable handle.
    static std::atomic<unsigned> counter{0};
    const std::wstring pipeName = L"\\\\.\\pipe\\zelvane-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(counter++);
    const HANDLE writeEnd =
        CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 20, 0, 0, nullptr);
    if (writeEnd == INVALID_HANDLE_VALUE) {
        reason = ErrorText(GetLastError());
        return Result::Because(reason);
    }
    const HANDLE readEnd = CreateFileW(pipeName.c_str(), GENERIC_READ, 0, &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE messagesRead = nullptr, messagesWrite = nullptr;
    const bool messagesMade = CreatePipe(&messagesRead, &messagesWrite, &inherit, 1 << 16) != 0;
    if (messagesMade) SetHandleInformation(messagesRead, HANDLE_FLAG_INHERIT, 0);
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto closeChildEnds = [&] {
        if (readEnd != INVALID_HANDLE_VALUE) CloseHandle(readEnd);
        if (messagesWrite) CloseHandle(messagesWrite);
        if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    };
    auto closeOurs = [&] {
        CloseHandle(writeEnd);
        if (messagesRead) CloseHandle(messagesRead);
        if (event) CloseHandle(event);
    };
    if (readEnd == INVALID_HANDLE_VALUE || !messagesMade || nul == INVALID_HANDLE_VALUE || !event) {
        reason = ErrorText(GetLastError());
        closeChildEnds();
        closeOurs();
        return Result::Because(reason);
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
    startup.hStdError = messagesWrite;
    PROCESS_INFORMATION info = {};
    const BOOL created = CreateProcessW(Widen(program).c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    const DWORD error = GetLastError();
    closeChildEnds();
    if (!created) {
        reason = ErrorText(error);
        closeOurs();
        return Result::Because(reason);
    }
    CloseHandle(info.hThread);
    process_ = reinterpret_cast<intptr_t>(info.hProcess);
    inputHandle_ = reinterpret_cast<intptr_t>(writeEnd);
    inputEvent_ = reinterpret_cast<intptr_t>(event);
    {
        std::lock_guard<std::mutex> lock(messagesMutex_);
        messagesHandle_ = reinterpret_cast<intptr_t>(messagesRead);
        messageTail_.clear();
    }
    pid_ = static_cast<int>(info.dwProcessId);
    ended_ = false;
    return Result();
}

ChildProcess::Written ChildProcess::Write(const uint8_t* data, size_t size, int stallMs) {
    if (!inputHandle_) return Written::Closed;
    const HANDLE pipe = AsHandle(inputHandle_);
    const HANDLE stop = AsHandle(StopRequestEvent());
    ULONGLONG lastProgress = GetTickCount64();
    while (size > 0) {
        if (StopRequested()) return Written::Stopped;
        OVERLAPPED overlapped = {};
        overlapped.hEvent = AsHandle(inputEvent_);
        ResetEvent(overlapped.hEvent);
        const DWORD step = size > kWriteStep ? kWriteStep : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(pipe, data, step, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING)
            return Written::Closed;  // the child ended or closed its input
        // Wait for it to go in, reading the child's messages meanwhile.
        for (;;) {
            const ULONGLONG now = GetTickCount64();
            const ULONGLONG waited = now - lastProgress;
            if (waited >= static_cast<ULONGLONG>(stallMs) || StopRequested()) {
                CancelIoEx(pipe, &overlapped);
                GetOverlappedResult(pipe, &overlapped, &written, TRUE);
                if (written > 0) break;  // it went in after all
                return StopRequested() ? Written::Stopped : Written::Stalled;
            }
            HANDLE waits[2] = {overlapped.hEvent, stop};
            const DWORD left = static_cast<DWORD>(static_cast<ULONGLONG>(stallMs) - waited);
            const DWORD result = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, left < 1000 ? left : 1000);
            if (result == WAIT_OBJECT_0) {
                if (!GetOverlappedResult(pipe, &overlapped, &written, FALSE)) return Written::Closed;
                break;
            }
            ReadMessages();
        }
        data += written;
        size -= written;
        lastProgress = GetTickCount64();
    }
    return Written::All;
}

void ChildProcess::CloseInput() {
    if (inputHandle_) CloseHandle(AsHandle(inputHandle_));
    inputHandle_ = 0;
}

void ChildProcess::ReadMessages() {
    std::lock_guard<std::mutex> lock(messagesMutex_);
    if (!messagesHandle_) return;
    const HANDLE pipe = AsHandle(messagesHandle_);
    char buffer[4096];
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
            // Every writer closed its end: nothing more will come.
            CloseHandle(pipe);
            messagesHandle_ = 0;
            return;
        }
        if (waiting == 0) return;
        DWORD n = 0;
        if (!ReadFile(pipe, buffer, waiting < sizeof buffer ? waiting : sizeof buffer, &n, nullptr) || n == 0) return;
        KeepMessages(buffer, n);
    }
}

void ChildProcess::CloseMessages() {
    std::lock_guard<std::mutex> lock(messagesMutex_);
    if (messagesHandle_) CloseHandle(AsHandle(messagesHandle_));
    messagesHandle_ = 0;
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

bool ChildProcess::Wait() {
    const HANDLE stop = AsHandle(StopRequestEvent());
    while (started() && !Ended()) {
        if (StopRequested()) return false;
        // Its messages are read while it finishes, so it never blocks on them.
        HANDLE waits[2] = {AsHandle(process_), stop};
        WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, 50);
        ReadMessages();
    }
    ReadMessages();
    return true;
}

void ChildProcess::Kill() {
    if (!started() || ended_) return;
    TerminateProcess(AsHandle(process_), 1);
    WaitForSingleObject(AsHandle(process_), INFINITE);
    Ended();
    ReadMessages();
}

bool ChildProcess::Succeeded() const { return ended_ && status_ == 0; }

std::string ChildProcess::EndText() const {
    if (!ended_) return "still running";
    return "exit status " + std::to_string(static_cast<unsigned>(status_));
}

}  // namespace platform
