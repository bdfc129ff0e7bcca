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

// What stands at `info` as a result: a failure when it is not to be replaced.
Result Replaceable(const struct stat& info) {
    const std::string why = NotReplaceable(info);
    return why.empty() ? Result() : Result::Because(why);
}

Result TargetReplaceable(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? Result() : Result::Because(std::strerror(errno));
    return Replaceable(info);
}

Result ReplaceableAt(int folder, const std::string& name) {
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Result() : Result::Because(std::strerror(errno));
    return Replaceable(info);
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
// one of theirs in). Its descriptor (and its name in *made), or a failure
// with the reason.
Outcome<int> MakePrivateFolder(int folder, const std::string& name, std::string* made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = PrivateName(name);
        if (mkdirat(folder, candidate.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return Result::Because(std::strerror(errno));
        }
        const int fd = openat(folder, candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
            (info.st_mode & 077) != 0) {
            Result failed = Result::Because(fd < 0 && errno != ELOOP && errno != ENOTDIR
                                                ? std::strerror(errno)
                                                : "its temporary folder was replaced while it was made");
            if (fd >= 0) close(fd);
            return failed;
        }
        *made = candidate;
        return fd;
    }
    return Result::Because("no free temporary name");
}

}  // namespace

Result CheckOutputFolder(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) return Result::Because(std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return Result::Because("not a folder");
    if (access(folder.c_str(), W_OK | X_OK) != 0) return Result::Because(std::strerror(errno));
    return Result();
}

Result CheckOutputPath(const std::string& path) {
    if (path.empty() || path.back() == '/') return Result::Because("no file name");
    const std::string folder = FolderOf(path);
    Result usable = CheckOutputFolder(folder);
    if (!usable) {
        usable.reason = folder + ": " + usable.reason;
        return usable;
    }
    // Everything the write will need, tried now: the temporary file is
    // made and removed again.
    ReplacingFile probe;
    return probe.Create(path);
}

uint64_t ReplacingFile::WrittenSize() const {
    struct stat info;
    if (!stream_ || fstat(fileno(stream_), &info) != 0 || info.st_size < 0) return 0;
    return static_cast<uint64_t>(info.st_size);
}

ReplacingFile::~ReplacingFile() { Discard(); }

Result ReplacingFile::Create(const std::string& target) {
    Discard();
    Result replaceable = TargetReplaceable(target);
    if (!replaceable) return replaceable;
    folder_ = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) return Result::Because(std::strerror(errno));
    target_ = target;
    name_ = NameOf(target);
    const Outcome<int> made = MakePrivateFolder(folder_, name_, &privateName_);
    if (!made) {
        Discard();
        return made.result;
    }
    private_ = made.value;
    // The user's mask gives the file its permissions, as for any new file.
    const int fd = openat(private_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 || !(stream_ = fdopen(fd, "wb"))) {
        Result failed = Result::Because(std::strerror(errno));
        if (fd >= 0) close(fd);
        Discard();
        return failed;
    }
    return Result();
}

Result ReplacingFile::Commit() {
    if (private_ < 0) return Result::Because("nothing was written");
    Result done;
    if (stream_) {
        done = CloseWrittenStream(stream_);
        stream_ = nullptr;
    }
    // The target is looked at again: something may have appeared there
    // while the file was written.
    if (done) done = ReplaceableAt(folder_, name_);
    if (done && renameat(private_, name_.c_str(), folder_, name_.c_str()) != 0)
        done = Result::Because(std::strerror(errno));
    Discard();
    return done;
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
