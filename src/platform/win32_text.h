// Windows only: UTF-8 <-> UTF-16 for the wide-character calls, and a Win32
// error as the same short text the POSIX build gives for it.
#pragma once

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

inline std::wstring Widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

inline std::string Narrow(const wchar_t* wide) {
    if (!wide || !*wide) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], n, nullptr, nullptr);
    return text;
}

// The errno a Win32 error stands for (0 when none fits).
inline int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_DIRECTORY: return ENOTDIR;
        default: return 0;
    }
}

// Sets errno and gives the line's reason: the C library's words where the
// error has an errno (so both systems say the same), else the system's own.
inline std::string ErrorText(DWORD error) {
    const int code = ErrnoOf(error);
    if (code) {
        errno = code;
        return std::strerror(code);
    }
    errno = EIO;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return "the file is in use by another program";
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string line = text ? Narrow(text) : std::string();
    if (text) LocalFree(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == '.' || line.back() == ' ')) {
        line.pop_back();
    }
    return line.empty() ? "Windows error " + std::to_string(error) : line;
}

}  // namespace platform
