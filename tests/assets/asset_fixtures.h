// Small writers for the model and animation formats and a scratch folder, so
// the tests build their own fixture files byte by byte.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/jpeg_reader.h"
#include "assets/bmp_reader.h"
#include "platform/message_box.h"

namespace fixtures {

// A picture decoded with its result said, as the content shelf says it: the
// box and the line the user sees. Null when it was refused.
inline RgbImage* ReadBmpReported(const char* file) {
    RgbImage* image = nullptr;
    platform::Report(DecodeBmpFile(file, &image));
    return image;
}
inline RgbImage* DecodeJpegReported(const char* baseName) {
    RgbImage* image = nullptr;
    platform::Report(DecodeJpegFile(baseName, &image));
    return image;
}
// A model or an animation loaded with its result said; true when it loaded.
template <class Loader>
bool LoadReported(Loader& loader, const char* file) {
    const platform::Result result = loader.Load(file);
    platform::Report(result);
    return result.ok;
}

// A damaged file a loader must refuse, and what is wrong with it.
struct BadFile {
    const char* name;
    std::vector<uint8_t> bytes;
};

class Bytes {
public:
    Bytes& I32(int32_t v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int i = 0; i < 4; ++i) data.push_back(uint8_t(u >> (8 * i)));
        return *this;
    }
    Bytes& F32(float f) {
        int32_t v;
        std::memcpy(&v, &f, 4);
        return I32(v);
    }
    Bytes& U16(uint16_t v) {
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& U8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

// A folder removed with everything in it when the test ends; in memory
// (/dev/shm) where there is one, as the corpus tests write thousands of files.
class ScratchDir {
public:
    ScratchDir() {
        char shm[] = "/dev/shm/zelvane-assets-XXXXXX";
        char tmp[] = "/tmp/zelvane-assets-XXXXXX";
        if (mkdtemp(shm)) path_ = shm;
        else path_ = mkdtemp(tmp) ? tmp : "/tmp";
    }
    ~ScratchDir() {
        std::string command = "rm -rf '" + path_ + "'";
        if (path_ != "/tmp" && std::system(command.c_str()) != 0) std::perror("rm");
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string file = File(name);
        FILE* out = std::fopen(file.c_str(), "wb");
        if (out) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        return file;
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct MeshObjectData {
    int32_t word = 0;
    std::vector<float> positions, normals, texCoords, extra;  // 3, 3, 2, 3 per vertex
    int32_t VertexCount() const { return int32_t(positions.size() / 3); }
};

// An object of `v` vertices whose values encode (object, vertex, slot), so a
// mixed-up run shows at once.
inline MeshObjectData NumberedObject(int object, int v, int32_t word = 0) {
    MeshObjectData o;
    o.word = word;
    for (int k = 0; k < v; ++k) {
        float base = float(object * 1000 + k);
        for (int c = 0; c < 3; ++c) o.positions.push_back(base + 0.1f * float(c));
        for (int c = 0; c < 3; ++c) o.normals.push_back(-(base + 0.1f * float(c)));
        for (int c = 0; c < 2; ++c) o.texCoords.push_back(base + 0.5f + 0.25f * float(c));
        for (int c = 0; c < 3; ++c) o.extra.push_back(7.0f);
    }
    return o;
}

// The .bin layout: header, object table, second table, four vertex blocks.
inline std::vector<uint8_t> MeshFile(const std::vector<MeshObjectData>& objects, int32_t wordA = 11,
                                     int32_t wordB = 22) {
    Bytes b;
    b.I32(wordA).I32(int32_t(objects.size())).I32(wordB).I32(0x1234).I32(0x5678);
    for (int table = 0; table < 2; ++table) {
        for (const MeshObjectData& o : objects) {
            b.I32(o.VertexCount()).I32(o.word + table).I32(-1).I32(-1).I32(-1).I32(-1);
        }
    }
    for (const MeshObjectData& o : objects) for (float f : o.positions) b.F32(f);
    for (const MeshObjectData& o : objects) for (float f : o.normals) b.F32(f);
    for (const MeshObjectData& o : objects) for (float f : o.texCoords) b.F32(f);
    for (const MeshObjectData& o : objects) for (float f : o.extra) b.F32(f);
    return b.data;
}

struct AnimObjectData {
    std::vector<float> positions, normals;
    int32_t VertexCount() const { return int32_t(positions.size() / 3); }
};
using AnimFrameData = std::vector<AnimObjectData>;

inline AnimObjectData NumberedAnimObject(int frame, int object, int v) {
    AnimObjectData o;
    for (int k = 0; k < v; ++k) {
        float base = float(frame * 10000 + object * 100 + k);
        for (int c = 0; c < 3; ++c) o.positions.push_back(base + 0.1f * float(c));
        for (int c = 0; c < 3; ++c) o.normals.push_back(-(base + 0.1f * float(c)));
    }
    return o;
}

// The .abin layout: header, frame table, object records, positions, normals.
inline std::vector<uint8_t> AnimationFile(const std::vector<AnimFrameData>& frames) {
    Bytes b;
    b.I32(int32_t(frames.size())).I32(0x4444);
    for (const AnimFrameData& f : frames) b.I32(int32_t(f.size())).I32(-1);
    for (const AnimFrameData& f : frames) for (const AnimObjectData& o : f) b.I32(o.VertexCount()).I32(-1).I32(-1);
    for (const AnimFrameData& f : frames) for (const AnimObjectData& o : f) for (float x : o.positions) b.F32(x);
    for (const AnimFrameData& f : frames) for (const AnimObjectData& o : f) for (float x : o.normals) b.F32(x);
    return b.data;
}

}  // namespace fixtures
