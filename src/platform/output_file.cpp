#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The longest name most file systems take, in bytes.
constexpr size_t kNameMax = 255;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What stands at a path (or a name in an open folder) that is not to be
// replaced; empty for nothing or a regular file. A link is not followed:
// renaming over it would replace the link, not what it points at.
std::string NotReplaceable(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return std::string();
    if (S_ISDIR(info.st_mode)) return "a folder is there";
    if (S_ISLNK(info.st_mode)) return "a link is there, not a regular file";
    return "not a regular file";
}

bool TargetReplaceable(const std::string& path, std::string* why) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        *why = std::strerror(errno);
        return false;
    }
    *why = NotReplaceable(info);
    return why->empty();
}

bool ReplaceableAt(int folder, const std::string& name, std::string* why) {
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;
        *why = std::strerror(errno);
        return false;
    }
    *why = NotReplaceable(info);
    return why->empty();
}

// A fresh name for the private folder of `name`: ".NAME.XXXXXX", the name
// cut (between letters) so that the whole fits the file system's limit.
std::string PrivateName(const std::string& name) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string part = name;
    const size_t room = kNameMax - 8;  // "." + part + ".XXXXXX"
    if (part.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) --cut;
        part.resize(cut);
    }
    unsigned char random[6] = {};
    if (getentropy(random, sizeof random) != 0) {
        const unsigned value = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(std::rand());
        for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(value >> (4 * i));
    }
    std::string suffix;
    for (unsigned char r : random) suffix += kLetters[r % (sizeof kLetters - 1)];
    return "." + part + "." + suffix;
}

// Makes the private folder for `name` in the open folder: made readable by
// this user alone under a fresh name, opened without following a link, and
// checked to be this user's private folder (another user can't have swapped
// one of theirs in). Its descriptor, or -1 with the reason.
int MakePrivateFolder(int folder, const std::string& name, std::string* made, std::string* why) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = PrivateName(name);
        if (mkdirat(folder, candidate.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            *why = std::strerror(errno);
            return -1;
        }
        const int fd = openat(folder, candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
            (info.st_mode & 077) != 0) {
            *why = fd < 0 && errno != ELOOP && errno != ENOTDIR ? std::strerror(errno)
                                                                 : "its temporary folder was replaced while it was made";
            if (fd >= 0) close(fd);
            return -1;
        }
        *made = candidate;
        return fd;
    }
    *why = "no free temporary name";
    return -1;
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
    // Everything the write will need, tried now: the temporary file is
    // made and removed again.
    ReplacingFile probe;
    return probe.Create(path, why);
}

uint64_t ReplacingFile::WrittenSize() const {
    struct stat info;
    if (!stream_ || fstat(fileno(stream_), &info) != 0 || info.st_size < 0) return 0;
    return static_cast<uint64_t>(info.st_size);
}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Create(const std::string& target, std::string* why) {
    Discard();
    if (!TargetReplaceable(target, why)) return false;
    folder_ = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        *why = std::strerror(errno);
        return false;
    }
    target_ = target;
    name_ = NameOf(target);
    private_ = MakePrivateFolder(folder_, name_, &privateName_, why);
    if (private_ < 0) {
        Discard();
        return false;
    }
    // The user's mask gives the file its permissions, as for any new file.
    const int fd = openat(private_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 || !(stream_ = fdopen(fd, "wb"))) {
        *why = std::strerror(errno);
        if (fd >= 0) close(fd);
        Discard();
        return false;
    }
    return true;
}

bool ReplacingFile::Commit(std::string* why) {
    if (private_ < 0) {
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
    if (ok) ok = ReplaceableAt(folder_, name_, why);
    if (ok && renameat(private_, name_.c_str(), folder_, name_.c_str()) != 0) {
        *why = std::strerror(errno);
        ok = false;
    }
    Discard();
    return ok;
}

void ReplacingFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (private_ >= 0) {
        unlinkat(private_, name_.c_str(), 0);
        // The private folder goes too, if it still stands where it was made.
        struct stat mine, there;
        if (fstat(private_, &mine) == 0 && fstatat(folder_, privateName_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_dev == there.st_dev && mine.st_ino == there.st_ino) {
            unlinkat(folder_, privateName_.c_str(), AT_REMOVEDIR);
        }
        close(private_);
    }
    private_ = -1;
    if (folder_ >= 0) close(folder_);
    folder_ = -1;
    privateName_.clear();
    name_.clear();
    target_.clear();
}

}  // namespace platform
