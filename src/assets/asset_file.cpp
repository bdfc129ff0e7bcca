#include "assets/asset_file.h"

#include <new>

#include "platform/regular_file.h"

AssetFile::AssetFile(const char* path, uint64_t largest) {
    file_ = platform::OpenRegularFile(path, &why_);
    if (!file_) return;
    std::string why;
    if (!platform::OpenFileSize(file_, &size_, &why)) {
        why_ = "cannot read its length: " + why;
    } else if (size_ > largest) {
        why_ = "file of " + std::to_string(size_) + " bytes, larger than the " + std::to_string(largest >> 20) +
               " MiB such a file may be";
    } else {
        return;
    }
    std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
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
