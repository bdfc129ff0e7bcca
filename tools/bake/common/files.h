// File helpers shared by the content groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bake {

// Creates the folder and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& path);

// Writes the bytes to path through a temporary file of its own in the same
// folder and a rename, so a half-written file never stands under the final
// name (a running show may read it at any moment), and two bakes at once
// never share a temporary file. A file that already holds exactly these
// bytes is left as it is, so a show that watches for changes reloads only
// what changed. Creates parent folders. The temporary file is ".NAME.XXXXXX"
// (six letters and digits, not all small letters), locked while it is
// written; such files for NAME that no bake holds any more (a bake killed
// while writing left them) are removed first.
bool WriteFile(const std::string& path, const void* data, size_t size);
inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFile(path, bytes.data(), bytes.size());
}

// A file the show reads (src/timeline/content_files.h: content::PathOf
// gives "veri/resim/arka.jpg", "veri/model/logo.bin") as the bake writes it
// under OUTDIR, the folder the show reads as veri/: "resim/arka.jpg",
// "model/logo.bin".
std::string UnderVeri(const char* showPath);
// Its last part alone: "logo.bin".
std::string FileName(const char* showPath);

// Little-endian writer for the show's binary formats.
class ByteWriter {
public:
    void I32(int32_t v);
    void U32(uint32_t v);
    void U16(uint16_t v);
    void U8(uint8_t v) { bytes.push_back(v); }
    void F32(float v);
    void Raw(const void* data, size_t size);
    std::vector<uint8_t> bytes;
};

}  // namespace bake
