/*
 * IsAbsolutePath and FolderOf look at the text alone, while the folder calls ask the kernel and
 * turn errno into a reason. StampFile gives no reason: a failed stat yields the default stamp, so
 * two failures compare equal.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

int64_t Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

void PrepareProcess(int*, char***) {}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "/a/b" gives "/a", "/a" gives "/", and "a/" gives "a", since a trailing slash counts too.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

Outcome<std::string> CurrentFolder() {
    char folder[4096];
    if (getcwd(folder, sizeof folder)) return std::string(folder);
    // A path that does not fit is one the system's calls would refuse too.
    return Result::Because(std::strerror(errno == ERANGE ? ENAMETOOLONG : errno));
}

Result ChangeFolder(const std::string& folder) {
    if (chdir(folder.c_str()) == 0) return Result();
    return Result::Because(std::strerror(errno));
}

FileStamp StampFile(const std::string& path) {
    FileStamp stamp;
    struct stat info;
    // stat follows symbolic links, so the stamp describes the target, not the link.
    if (stat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.modified = Nanoseconds(info.st_mtim);
    stamp.changed = Nanoseconds(info.st_ctim);
    return stamp;
}

}  // namespace platform
