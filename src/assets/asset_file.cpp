#include "assets/asset_file.h"

#include <sys/stat.h>

#include <new>

#include "platform/regular_file.h"

AssetFile::AssetFile(const char* path) {
    file_ = platform::OpenRegularFile(path, &why_);
    if (!file_) return;
    struct stat info;
    if (fstat(fileno(file_), &info) != 0 || info.st_size < 0) {
        why_ = "cannot read its length";
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    size_ = uint64_t(info.st_size);
}

AssetFile::~AssetFile() {
    if (file_) std::fclose(file_);
}

bool AssetFile::Read(void* target, uint64_t bytes) {
    if (!file_) return false;
    if (bytes == 0) return true;
    if (bytes > size_) return false;
    return std::fread(target, 1, size_t(bytes), file_) == size_t(bytes);
}

std::unique_ptr<uint8_t[]> AssetFile::ReadBlock(uint64_t bytes) {
    if (!file_ || bytes > size_) return nullptr;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
    if (!block || !Read(block.get(), bytes)) return nullptr;
    return block;
}
