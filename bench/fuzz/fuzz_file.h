// The loaders read files by name: each fuzz input is written to one scratch
// file per process and loaded from there.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string FuzzFile(const char* suffix, const uint8_t* data, size_t size) {
    // In memory where possible: the fuzzer writes one file per input.
    static const std::string base =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/zelvane-fuzz-" + std::to_string(getpid());
    const std::string name = base + suffix;
    FILE* out = std::fopen(name.c_str(), "wb");
    if (out) {
        if (size) std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    return name;
}
