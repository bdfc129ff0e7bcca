/*
 * Reads baked models and animations into vectors of floats, refusing a file whose length disagrees
 * with its counts. Both readers load the whole file into memory and walk it with one cursor:
 * header first, then the count tables, then the float arrays. The exact length is worked out from
 * the counts and compared before the float arrays are sized, so a damaged count cannot ask for
 * more floats than the file holds. A false result can leave the output partly filled, so callers
 * should use it only after true.
 */
#include "bake/models/model_files.h"

#include <cstdio>
#include <cstring>

namespace {

bool Slurp(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// Reads little-endian 4-byte values. A read past the end returns 0, clears ok and leaves at where
// it was, so later reads fail too and callers can test ok once after a whole run. It refers to the
// bytes without owning them, so they must outlive it.
struct Cursor {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    bool ok = true;
    uint32_t U32() {
        if (at + 4 > b.size()) {
            ok = false;
            return 0;
        }
        // The top byte is widened to unsigned first: as a promoted int, a value of 128 or more
        // shifted by 24 would reach the sign bit.
        uint32_t v = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
        at += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    void Floats(std::vector<float>& v, size_t n) {
        v.resize(n);
        for (size_t i = 0; i < n; ++i) v[i] = F32();
    }
};

}  // namespace

bool ReadBin(const std::string& path, BinFile& out) {
    std::vector<uint8_t> bytes;
    if (!Slurp(path, bytes)) return false;
    Cursor c{bytes};
    out.headerA = c.I32();
    int32_t n = c.I32();
    out.headerB = c.I32();
    c.U32();
    c.U32();
    // The cap comes before the tables are allocated, so a wild count costs no memory.
    if (!c.ok || n < 0 || n > 100000) return false;
    out.objects.assign(n, {});
    std::vector<int32_t> counts(n);
    // There are two tables of n 24-byte records. Both are stepped over, but only the first
    // supplies counts and words.
    for (int table = 0; table < 2; ++table)
        for (int32_t i = 0; i < n; ++i) {
            int32_t v = c.I32();
            int32_t word = c.I32();
            for (int k = 0; k < 4; ++k) c.U32();
            if (table == 0) {
                if (v < 0 || v % 3 != 0) return false;
                counts[i] = v;
                out.objects[i].word = word;
            }
        }
    uint64_t total = 0;
    for (int32_t v : counts) total += static_cast<uint64_t>(v);
    // 44 bytes a vertex are 3 + 3 + 2 + 3 floats. One object of 3 vertices makes 20 + 48 + 132 =
    // 200 bytes. Zeros read past the end pass the count checks above, which is why ok is tested
    // here.
    if (!c.ok || bytes.size() != 20 + 48 * static_cast<uint64_t>(n) + 44 * total) return false;
    // Arrays are grouped by kind, not by object: the positions of all objects come first, then all
    // normals, and so on. The order of these loops is the file's layout.
    for (int32_t i = 0; i < n; ++i) c.Floats(out.objects[i].positions, counts[i] * 3);
    for (int32_t i = 0; i < n; ++i) c.Floats(out.objects[i].normals, counts[i] * 3);
    for (int32_t i = 0; i < n; ++i) c.Floats(out.objects[i].texCoords, counts[i] * 2);
    for (int32_t i = 0; i < n; ++i) c.Floats(out.objects[i].extra, counts[i] * 3);
    return c.ok && c.at == bytes.size();
}

bool ReadAbin(const std::string& path, AnimFile& out) {
    std::vector<uint8_t> bytes;
    if (!Slurp(path, bytes)) return false;
    Cursor c{bytes};
    int32_t f = c.I32();
    c.U32();
    if (!c.ok || f < 0 || f > 100000) return false;
    std::vector<int32_t> objects(f);
    uint64_t objectTotal = 0;
    for (int32_t i = 0; i < f; ++i) {
        objects[i] = c.I32();
        c.U32();
        if (objects[i] < 0 || objects[i] > 100000) return false;
        objectTotal += objects[i];
    }
    out.frames.assign(f, {});
    std::vector<std::vector<int32_t>> counts(f);
    uint64_t vertexTotal = 0;
    for (int32_t i = 0; i < f; ++i) {
        out.frames[i].resize(objects[i]);
        for (int32_t o = 0; o < objects[i]; ++o) {
            int32_t v = c.I32();
            c.U32();
            c.U32();
            if (v < 0 || v % 3 != 0) return false;
            counts[i].push_back(v);
            vertexTotal += v;
        }
    }
    // One frame with one object of 3 vertices makes 8 + 8 + 12 + 72 = 100 bytes. The sums are
    // 64-bit so that large counts cannot wrap round to a matching length.
    if (!c.ok || bytes.size() != 8 + 8 * static_cast<uint64_t>(f) + 12 * objectTotal + 24 * vertexTotal) return false;
    // Positions of all frames come before the first normal, so the two loops cannot be merged.
    for (int32_t i = 0; i < f; ++i)
        for (int32_t o = 0; o < objects[i]; ++o) c.Floats(out.frames[i][o].positions, counts[i][o] * 3);
    for (int32_t i = 0; i < f; ++i)
        for (int32_t o = 0; o < objects[i]; ++o) c.Floats(out.frames[i][o].normals, counts[i][o] * 3);
    return c.ok && c.at == bytes.size();
}
