#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Nothing or a regular file at the path (a link is not followed: renaming
// over it would replace the link, not what it points at).
bool TargetReplaceable(const std::string& path, std::string* why) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        *why = std::strerror(errno);
        return false;
    }
    if (S_ISREG(info.st_mode)) return true;
    if (S_ISDIR(info.st_mode)) *why = "a folder is there";
    else if (S_ISLNK(info.st_mode)) *why = "a link is there, not a regular file";
    else *why = "not a regular file";
    return false;
}

// The permissions a new file gets from the user's mask.
mode_t NewFileMode() {
    static const mode_t mask = [] {
        const mode_t m = umask(0);
        umask(m);
        return m;
    }();
    return 0666 & ~mask;
}

}  // namespace

bool CheckOutputFolder(const std::string& folder, std::string* why) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = "not a folder";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

bool CheckOutputPath(const std::string& path, std::string* why) {
    if (path.empty() || path.back() == '/') {
        *why = "no file name";
        return false;
    }
    const std::string folder = FolderOf(path);
    if (!CheckOutputFolder(folder, why)) {
        *why = folder + ": " + *why;
        return false;
    }
    return TargetReplaceable(path, why);
}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Create(const std::string& target, std::string* why) {
    Discard();
    if (!TargetReplaceable(target, why)) return false;
    target_ = target;
    std::string pattern = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
    const int fd = mkostemp(&pattern[0], O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    tempPath_ = pattern;
    fchmod(fd, NewFileMode());
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        *why = std::strerror(errno);
        close(fd);
        Discard();
        return false;
    }
    return true;
}

bool ReplacingFile::Commit(std::string* why) {
    if (tempPath_.empty()) {
        *why = "nothing was written";
        return false;
    }
    bool ok = true;
    if (stream_) {
        ok = CloseWrittenStream(stream_, why);
        stream_ = nullptr;
    }
    // The target is looked at again: something may have appeared there
    // while the file was written.
    if (ok) ok = TargetReplaceable(target_, why);
    if (ok && std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        *why = std::strerror(errno);
        ok = false;
    }
    if (ok) tempPath_.clear();
    Discard();
    return ok;
}

void ReplacingFile::CloseStream() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
}

void ReplacingFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
    tempPath_.clear();
}

}  // namespace platform
