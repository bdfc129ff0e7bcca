#include "common/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
            std::fprintf(stderr, "zelvane-bake: cannot create %s: %s\n", partial.c_str(), std::strerror(errno));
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

}  // namespace

bool WriteFile(const std::string& path, const void* data, size_t size) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !MakeDirs(path.substr(0, slash))) return false;
    if (HoldsAlready(path, data, size)) return true;

    // A hidden name of this write's own beside the file: ".NAME.XXXXXX".
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "." + name + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        std::fprintf(stderr, "zelvane-bake: cannot write %s: %s\n", temp.c_str(), std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; the content is for everyone to read,
    // as a plain create would leave it.
    const mode_t mask = umask(0);
    umask(mask);
    FILE* f = fdopen(fd, "wb");
    bool ok = f && fchmod(fd, 0666 & ~mask) == 0;
    ok = ok && std::fwrite(data, 1, size, f) == size;
    ok = (f ? std::fclose(f) == 0 : close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "zelvane-bake: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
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

std::string JpegUnderVeri(const char* showPath) { return UnderVeri(showPath) + ".jpg"; }

std::string FileName(const char* showPath) {
    const std::string path = showPath;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace bake
