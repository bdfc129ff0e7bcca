/*
 * Opens files by path for reading on Windows, going from a Win32 handle to a C runtime descriptor
 * to a stdio stream. Ownership moves along with each step: closing the newest object closes those
 * beneath it, while a failed step leaves the older one to be closed by hand. Reasons come from
 * GetLastError for Win32 calls and from errno for C runtime calls.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/win32_text.h"

namespace platform {

Outcome<int> OpenRegularFileDescriptor(const char* path) {
    Outcome<int> opened(-1);
    std::string& reason = opened.result.reason;
    opened.result.ok = false;
    if (!path || !*path) {
        reason = "no file name";
        return opened;
    }
    // Backup semantics let a folder open too, so it can be told apart; a
    // pipe or a device reports a file type other than disk.
    const HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = ErrorText(GetLastError());
        return opened;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    // The order of the tests matters: info is filled only when the query succeeds, and its
    // attributes are read only then.
    const bool folder = disk && GetFileInformationByHandle(handle, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!disk || folder) {
        reason = folder ? "a folder, not a file" : "not a regular file";
        CloseHandle(handle);
        errno = folder ? EISDIR : EINVAL;
        return opened;
    }
    // Binary mode keeps CR LF pairs and Ctrl-Z bytes as they are in the file.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        reason = std::strerror(errno);
        CloseHandle(handle);
        return opened;
    }
    return fd;
}

Result IsFolder(const char* path) {
    const DWORD attributes = GetFileAttributesW(Widen(path ? path : "").c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Result::Because(ErrorText(GetLastError()));
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Result::Because("not a folder");
    return Result();
}

void CloseFileDescriptor(int fd) {
    if (fd >= 0) _close(fd);
}

Outcome<FILE*> OpenRegularFile(const char* path) {
    const Outcome<int> fd = OpenRegularFileDescriptor(path);
    if (!fd) return fd.result;
    FILE* file = _fdopen(fd.value, "rb");
    if (!file) {
        Result failed = Result::Because(std::strerror(errno));
        _close(fd.value);
        return failed;
    }
    return file;
}

Outcome<uint64_t> OpenFileSize(FILE* file) {
    // GetFileSizeEx: the C runtime's stat gives 32 bits, so a 4 GiB file
    // would read as empty.
    const HANDLE handle = file ? reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))) : INVALID_HANDLE_VALUE;
    LARGE_INTEGER length;
    // A descriptor without a handle gives -1, which equals INVALID_HANDLE_VALUE, so it is reported
    // as "no file" just like a null stream.
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &length) || length.QuadPart < 0)
        return Result::Because(handle == INVALID_HANDLE_VALUE ? "no file" : ErrorText(GetLastError()));
    // QuadPart joins both 32-bit halves: at 4 GiB the high half is 1 and the low half 0, giving
    // 4294967296.
    return static_cast<uint64_t>(length.QuadPart);
}

}  // namespace platform
