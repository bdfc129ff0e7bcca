#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

int OpenRegularFileDescriptor(const char* path, std::string* why) {
    std::string ignored;
    std::string& reason = why ? *why : ignored;
    if (!path || !*path) {
        reason = "no file name";
        return -1;
    }
    // Non-blocking, so that opening a FIFO does not wait for its writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file";
        close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // Reads of the regular file block as usual from here on.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool IsFolder(const char* path, std::string* why) {
    struct stat info;
    if (stat(path, &info) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = "not a folder";
        return false;
    }
    return true;
}

void CloseFileDescriptor(int fd) {
    if (fd >= 0) close(fd);
}

FILE* OpenRegularFile(const char* path, std::string* why) {
    const int fd = OpenRegularFileDescriptor(path, why);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        if (why) *why = std::strerror(errno);
        close(fd);
    }
    return file;
}

bool OpenFileSize(FILE* file, uint64_t* size, std::string* why) {
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0 || info.st_size < 0) {
        *why = file ? std::strerror(errno) : "no file";
        return false;
    }
    *size = static_cast<uint64_t>(info.st_size);
    return true;
}

}  // namespace platform
