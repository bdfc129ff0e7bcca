// AssetFile: a model or animation file opened for a few large reads, with its
// real length known up front so every count can be checked before anything
// is allocated. A file longer than its kind may be is refused before a byte
// is read: a model of at most 8 MiB, an animation of at most 24 MiB (the
// loaded tables take up to three times their bytes, so these bound what any
// file in their place can cost; the show's largest are 0.9 and 11 MB).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/result.h"

// The formats store little-endian IEEE floats, read straight into arrays.
static_assert(std::numeric_limits<float>::is_iec559, "asset files hold IEEE floats");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "asset files are little-endian; this reader copies them as they are"
#endif

constexpr uint64_t kMaxModelFileBytes = uint64_t(8) << 20;
constexpr uint64_t kMaxAnimationFileBytes = uint64_t(24) << 20;

class AssetFile {
public:
    AssetFile() = default;
    ~AssetFile();
    AssetFile(const AssetFile&) = delete;
    AssetFile& operator=(const AssetFile&) = delete;

    // Opens path; a failure, its reason saying which, when the path is
    // null, can't be opened, is not a regular file or is longer than
    // `largest` bytes.
    platform::Result Open(const char* path, uint64_t largest);
    // The file's length in bytes.
    uint64_t Size() const { return size_; }
    // Reads exactly `bytes` bytes, or returns false.
    bool Read(void* target, uint64_t bytes);
    // Reads the next `bytes` bytes into a block of their own; null when the
    // file is shorter or the memory runs out.
    std::unique_ptr<uint8_t[]> ReadBlock(uint64_t bytes);

private:
    FILE* file_ = nullptr;
    uint64_t size_ = 0;
};

inline int32_t ReadInt32(const uint8_t* p) {
    uint32_t value = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}
