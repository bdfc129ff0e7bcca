/*
 * Works through the wide-character Win32 calls, with Widen on paths going in and Narrow on text
 * coming out. PrepareProcess rebuilds the arguments in static storage that argv then points into,
 * so a second call would invalidate the first call's pointers. The path functions look at the text
 * alone and take either slash.
 */
#include "platform/file_system.h"

#include <windows.h>
#include <shellapi.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/win32_text.h"

namespace platform {

namespace {

bool HasHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// 100 ns ticks since 1601 as ns since 1970.
int64_t Nanoseconds(const FILETIME& time) {
    const int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (ticks - 116444736000000000LL) * 100;
}

}  // namespace

void PrepareProcess(int* argc, char*** argv) {
    // A windowed program started from a console has no standard handles of
    // its own; borrow the console's so its one-line messages are seen. A
    // redirected stream (a file, a pipe) is kept as it is.
    const bool out = HasHandle(STD_OUTPUT_HANDLE);
    const bool err = HasHandle(STD_ERROR_HANDLE);
    if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out) std::freopen("CONOUT$", "w", stdout);
        if (!err) std::freopen("CONOUT$", "w", stderr);
    }
    setvbuf(stderr, nullptr, _IONBF, 0);

    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // On failure argc and argv keep what the caller passed in.
    if (!wide) return;
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    texts.clear();
    for (int i = 0; i < count; ++i) texts.push_back(Narrow(wide[i]));
    LocalFree(wide);
    pointers.clear();
    // Pointers are taken only once texts is full: a growing vector moves its strings, and short
    // ones carry their characters with them.
    for (std::string& text : texts) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    *argc = count;
    *argv = pointers.data();
}

bool IsAbsolutePath(const std::string& path) {
    // "C:x" is not absolute: it starts from the current folder of drive C.
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        (path[2] == '/' || path[2] == '\\')) {
        return true;
    }
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    // "C:x" gives "C:", and "x" gives ".".
    if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    // A root keeps its slash: "C:/x" gives "C:/", because "C:" alone would mean that drive's
    // current folder.
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

Outcome<std::string> CurrentFolder() {
    // Called with no buffer, it returns the length needed, or 0 on failure.
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> folder(n + 1);
    if (n == 0 || GetCurrentDirectoryW(n + 1, folder.data()) == 0) return Result::Because(ErrorText(GetLastError()));
    std::string text = Narrow(folder.data());
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    return text;
}

Result ChangeFolder(const std::string& folder) {
    if (SetCurrentDirectoryW(Widen(folder).c_str())) return Result();
    const DWORD error = GetLastError();
    return Result::Because(error == ERROR_DIRECTORY ? std::strerror(ENOTDIR) : ErrorText(error));
}

FileStamp StampFile(const std::string& path) {
    FileStamp stamp;
    // Backup semantics let a folder be opened too, and asking only for attributes with full
    // sharing lets files that others have open be stamped.
    const HANDLE handle = CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return stamp;
    BY_HANDLE_FILE_INFORMATION info;
    // If this fails, the stamp stays at its defaults, as for a missing file.
    if (GetFileInformationByHandle(handle, &info)) {
        stamp.exists = true;
        stamp.device = info.dwVolumeSerialNumber;
        stamp.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        stamp.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        stamp.modified = Nanoseconds(info.ftLastWriteTime);
        // This structure has no change time, so the creation time fills the field.
        stamp.changed = Nanoseconds(info.ftCreationTime);
    }
    CloseHandle(handle);
    return stamp;
}

}  // namespace platform
