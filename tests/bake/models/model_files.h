// A strict reader of the .bin and .abin files for the tests and the viewer:
// it checks that the file is exactly as long as its counts say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BinObject {
    int32_t word = 0;
    std::vector<float> positions, normals, texCoords, extra;
};

struct BinFile {
    int32_t headerA = 0, headerB = 0;
    std::vector<BinObject> objects;
};

struct AnimObject {
    std::vector<float> positions, normals;
};

struct AnimFile {
    std::vector<std::vector<AnimObject>> frames;
};

bool ReadBin(const std::string& path, BinFile& out);
bool ReadAbin(const std::string& path, AnimFile& out);
