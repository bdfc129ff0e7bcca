/*
 * Opens a file, checks its length against a limit, then serves consecutive reads from one handle.
 * Open has to succeed first: until then file_ is null and both readers fail. The destructor closes
 * the handle.
 */
#include "assets/asset_file.h"

#include <new>

#include "platform/regular_file.h"

platform::Result AssetFile::Open(const char* path, uint64_t largest) {
    const platform::Outcome<FILE*> opened = platform::OpenRegularFile(path);
    if (!opened) return opened.result;
    const platform::Outcome<uint64_t> size = platform::OpenFileSize(opened.value);
    platform::Result refused;
    if (!size) {
        refused = platform::Result::Because("cannot read its length: " + size.result.reason);
    } else if (size.value > largest) {
        refused = platform::Result::Because("file of " + std::to_string(size.value) + " bytes, larger than the " +
                                            std::to_string(largest >> 20) + " MiB such a file may be");
    } else {
        file_ = opened.value;
        size_ = size.value;
        return platform::Result();
    }
    // Only refusals get here; file_ was not set, so the destructor won't close the handle again.
    std::fclose(opened.value);
    return refused;
}

AssetFile::~AssetFile() {
    if (file_) std::fclose(file_);
}

bool AssetFile::Read(void* target, uint64_t bytes) {
    if (!file_) return false;
    if (bytes == 0) return true;
    // Compares with the whole length, not what is left; a read past the end comes back short from
    // fread and fails there.
    if (bytes > size_) return false;
    return std::fread(target, 1, size_t(bytes), file_) == size_t(bytes);
}

std::unique_ptr<uint8_t[]> AssetFile::ReadBlock(uint64_t bytes) {
    if (!file_ || bytes > size_) return nullptr;
    // Zero bytes still get a block, since null means failure.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
    if (!block || !Read(block.get(), bytes)) return nullptr;
    return block;
}
