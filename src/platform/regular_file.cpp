/*
 * Opens files by path for reading on POSIX systems, checking the type on the open descriptor and
 * not on the path, so the file checked is the file read. The stream opener builds on the
 * descriptor opener and passes its failure through unchanged. The caller owns the descriptor or
 * stream it gets.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

Outcome<int> OpenRegularFileDescriptor(const char* path) {
    Outcome<int> opened(-1);
    std::string& reason = opened.result.reason;
    // Starts out as a failure holding -1, so the early returns below add only a reason.
    opened.result.ok = false;
    if (!path || !*path) {
        reason = "no file name";
        return opened;
    }
    // Non-blocking, so that opening a FIFO does not wait for its writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = std::strerror(errno);
        return opened;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        close(fd);
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file";
        close(fd);
        // Set after close, which may itself change errno.
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return opened;
    }
    // Reads of the regular file block as usual from here on.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

Result IsFolder(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return Result::Because(std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return Result::Because("not a folder");
    return Result();
}

void CloseFileDescriptor(int fd) {
    if (fd >= 0) close(fd);
}

Outcome<FILE*> OpenRegularFile(const char* path) {
    const Outcome<int> fd = OpenRegularFileDescriptor(path);
    if (!fd) return fd.result;
    FILE* file = fdopen(fd.value, "rb");
    if (!file) {
        Result failed = Result::Because(std::strerror(errno));
        // A failed fdopen leaves the descriptor open; after a successful one, fclose on the stream
        // closes it too.
        close(fd.value);
        return failed;
    }
    return file;
}

Outcome<uint64_t> OpenFileSize(FILE* file) {
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0 || info.st_size < 0)
        return Result::Because(file ? std::strerror(errno) : "no file");
    return static_cast<uint64_t>(info.st_size);
}

}  // namespace platform
