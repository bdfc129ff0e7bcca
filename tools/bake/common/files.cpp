#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/report.h"

namespace bake {

bool MakeDirs(const std::string& path) {
    if (path.empty()) return true;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            ReportFile(partial, "cannot create", std::strerror(errno));
            return false;
        }
    }
    return true;
}

namespace {

// True when the file at path holds exactly these bytes.
bool HoldsAlready(const std::string& path, const void* data, size_t size) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) != size)
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const uint8_t* expected = static_cast<const uint8_t*>(data);
    uint8_t buffer[65536];
    size_t at = 0;
    bool same = true;
    while (same) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, f);
        if (got == 0) break;
        same = at + got <= size && std::memcmp(buffer, expected + at, got) == 0;
        at += got;
    }
    same = same && at == size && !std::ferror(f);
    std::fclose(f);
    return same;
}

// A temporary file of ours for `name`: ".NAME." and six of mkstemp's letters
// and digits, not all small letters (".arka.jpg.backup" is a word someone
// chose, never ours: MakeTemp draws again rather than make such a name).
bool IsTempName(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
    bool word = true;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        const bool small = c >= 'a' && c <= 'z';
        if (!small && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) return false;
        word = word && small;
    }
    return !word;
}

// Removes the temporary files for `name` in `folder` that a bake killed
// while writing left behind. A bake holds a lock on its temporary file from
// just after it is made until it is renamed, so one that can be locked has
// no writer any more; one that a bake running now writes is left to it. Only
// regular files of our own under our name are touched.
void RemoveStaleTemps(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        if (!IsTempName(entry->d_name, name)) continue;
        const std::string temp = folder + entry->d_name;
        const int fd = open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened, named;
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(temp.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino && unlink(temp.c_str()) != 0) {
            ReportFile(temp, "cannot remove", std::strerror(errno));
        }
        close(fd);
    }
    closedir(dir);
}

// Makes and locks this write's temporary file "FOLDER.NAME.XXXXXX"; the
// descriptor, or -1 with errno set. On a file system without locks it goes
// unlocked (and RemoveStaleTemps, which can't lock either, removes nothing).
int MakeTemp(const std::string& folder, const std::string& name, std::string* temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = folder + "." + name + ".XXXXXX";
        const int fd = mkstemp(&(*temp)[0]);
        if (fd < 0) return -1;
        if (!IsTempName(temp->substr(folder.size()), name)) {
            unlink(temp->c_str());  // a word-like name: another
            close(fd);
            continue;
        }
        if (flock(fd, LOCK_EX) != 0) return fd;
        // A bake that cleaned up between mkstemp and the lock may have
        // removed it: then another.
        struct stat opened, named;
        if (fstat(fd, &opened) == 0 && lstat(temp->c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool WriteFile(const std::string& path, const void* data, size_t size) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !MakeDirs(path.substr(0, slash))) return false;
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    RemoveStaleTemps(folder, name);
    if (HoldsAlready(path, data, size)) return true;

    // A hidden name of this write's own beside the file: ".NAME.XXXXXX".
    std::string temp;
    const int fd = MakeTemp(folder, name, &temp);
    if (fd < 0) {
        ReportFile(temp, "cannot write", std::strerror(errno));
        return false;
    }
    // The lock stays on this second descriptor until the file has its name.
    const int lock = dup(fd);
    // mkstemp makes the file private; the content is for everyone to read,
    // as a plain create would leave it.
    const mode_t mask = umask(0);
    umask(mask);
    FILE* f = fdopen(fd, "wb");
    bool ok = lock >= 0 && f && fchmod(fd, 0666 & ~mask) == 0;
    ok = ok && std::fwrite(data, 1, size, f) == size;
    ok = (f ? std::fclose(f) == 0 : close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ReportFile(path, "cannot write", std::strerror(errno));
        std::remove(temp.c_str());
        if (lock >= 0) close(lock);
        return false;
    }
    close(lock);
    return true;
}

void ByteWriter::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void ByteWriter::I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
void ByteWriter::U16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
}
void ByteWriter::F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
}
void ByteWriter::Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

std::string UnderVeri(const char* showPath) {
    const std::string path = showPath;
    const std::string root = "veri/";
    return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

std::string FileName(const char* showPath) {
    const std::string path = showPath;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace bake
