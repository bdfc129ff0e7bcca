#include "platform/regular_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/win32_text.h"

namespace platform {

int OpenRegularFileDescriptor(const char* path, std::string* why) {
    std::string ignored;
    std::string& reason = why ? *why : ignored;
    if (!path || !*path) {
        reason = "no file name";
        return -1;
    }
    // Backup semantics let a folder open too, so it can be told apart; a
    // pipe or a device reports a file type other than disk.
    const HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = ErrorText(GetLastError());
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    const bool folder = disk && GetFileInformationByHandle(handle, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!disk || folder) {
        reason = folder ? "a folder, not a file" : "not a regular file";
        CloseHandle(handle);
        errno = folder ? EISDIR : EINVAL;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        reason = std::strerror(errno);
        CloseHandle(handle);
    }
    return fd;
}

bool IsFolder(const char* path, std::string* why) {
    const DWORD attributes = GetFileAttributesW(Widen(path ? path : "").c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *why = ErrorText(GetLastError());
        return false;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *why = "not a folder";
        return false;
    }
    return true;
}

void CloseFileDescriptor(int fd) {
    if (fd >= 0) _close(fd);
}

FILE* OpenRegularFile(const char* path, std::string* why) {
    const int fd = OpenRegularFileDescriptor(path, why);
    if (fd < 0) return nullptr;
    FILE* file = _fdopen(fd, "rb");
    if (!file) {
        if (why) *why = std::strerror(errno);
        _close(fd);
    }
    return file;
}

bool OpenFileSize(FILE* file, uint64_t* size, std::string* why) {
    // GetFileSizeEx: the C runtime's stat gives 32 bits, so a 4 GiB file
    // would read as empty.
    const HANDLE handle = file ? reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))) : INVALID_HANDLE_VALUE;
    LARGE_INTEGER length;
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &length) || length.QuadPart < 0) {
        *why = handle == INVALID_HANDLE_VALUE ? "no file" : ErrorText(GetLastError());
        return false;
    }
    *size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

}  // namespace platform
