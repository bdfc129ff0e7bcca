// DecodeBmpFile: checks the file and its headers against the file's real
// length, then lets the platform's BMP decoder (SDL2's) decode the pixels
// (every bit depth, palettes, bit-field masks, RLE4/RLE8, top-down rows) as
// packed 24-bit R, G, B rows, bottom row first.
#include "assets/bmp_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/bmp_pixels.h"
#include "platform/message_box.h"
#include "platform/regular_file.h"

namespace {

const char kOpenFailed[] = "Failed to open DIB file %s.\n";
const char kUnknownFormat[] = "Unknown DIB file format.";
const char kOutOfMemory[] = "Out of memory.";
const char kConversionError[] = "Image file conversion error.";


const uint32_t kBiRgb = 0;
const uint32_t kBiRle8 = 1;
const uint32_t kBiRle4 = 2;
const uint32_t kBiBitfields = 3;

// A refused file: the box shows the reader's own text; the stderr line
// names the file too.
platform::Result Refused(const char* fileName, const char* text, const std::string& reason = std::string()) {
    platform::Result result = platform::Result::Fail(fileName ? fileName : "", text, reason);
    result.box = "Error";
    return result;
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t S32(const uint8_t* p) { return int32_t(U32(p)); }

// Reads a whole regular file, its length checked first. Refused with the
// system's reason when it can't be opened or read, or is empty (the text
// names the file); a file longer than any picture the reader takes is
// refused before a byte of it is read.
platform::Result ReadWholeFile(const char* fileName, std::string& out) {
    std::string why;
    const platform::Outcome<FILE*> opened = platform::OpenRegularFile(fileName);
    FILE* file = opened.value;
    if (!opened) why = opened.result.reason;
    uint64_t size = 0;
    bool ok = false;
    if (file) {
        const platform::Outcome<uint64_t> length = platform::OpenFileSize(file);
        ok = length.result.ok;
        if (ok) size = length.value;
        else why = length.result.reason;
    }
    if (ok && size == 0) {
        why = "empty file";
        ok = false;
    }
    if (ok && size > uint64_t(kMaxPictureFileBytes)) {
        std::fclose(file);
        return Refused(fileName, kOutOfMemory, "file of " + std::to_string(size) + " bytes, larger than the " +
                                                   std::to_string(kMaxPictureFileBytes >> 20) +
                                                   " MiB a picture file may be");
    }
    if (ok) {
        out.resize(size_t(size));
        ok = std::fread(&out[0], 1, out.size(), file) == out.size();
        if (!ok) why = "read error";
    }
    if (file) std::fclose(file);
    if (ok) return platform::Result();
    const std::string name = fileName ? fileName : "(null)";
    std::vector<char> text(sizeof kOpenFailed + name.size());
    std::snprintf(text.data(), text.size(), kOpenFailed, name.c_str());
    return Refused(nullptr, text.data(), why);
}

// The checks that come before decoding: the header size first, then that the
// file really holds the header, the colour table and (uncompressed) every
// pixel row it promises.
platform::Result CheckHeaders(const char* fileName, const uint8_t* data, size_t size) {
    const size_t kFileHeader = 14;
    if (size < kFileHeader + 4) return Refused(fileName, kConversionError);
    const uint32_t headerSize = U32(data + kFileHeader);
    if (headerSize != 40 && headerSize != 12) return Refused(fileName, kUnknownFormat);
    if (data[0] != 'B' || data[1] != 'M') return Refused(fileName, kConversionError);
    if (size < kFileHeader + headerSize) return Refused(fileName, kConversionError);

    const uint8_t* info = data + kFileHeader;
    const bool core = headerSize == 12;
    const int64_t width = core ? U16(info + 4) : S32(info + 4);
    int64_t height = core ? U16(info + 6) : S32(info + 8);
    const uint16_t bits = core ? U16(info + 10) : U16(info + 14);
    const uint32_t compression = core ? kBiRgb : U32(info + 16);
    const uint32_t coloursUsed = core ? 0 : U32(info + 32);
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0) return Refused(fileName, kConversionError);
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        return Refused(fileName, kOutOfMemory,
                       std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
                           std::to_string(kMaxPicturePixels) + " a picture may have");
    }

    switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Refused(fileName, kConversionError);
    }
    const bool rle = compression == kBiRle8 || compression == kBiRle4;
    if (compression == kBiRle8 && bits != 8) return Refused(fileName, kConversionError);
    if (compression == kBiRle4 && bits != 4) return Refused(fileName, kConversionError);
    if (compression == kBiBitfields && bits != 16 && bits != 32) return Refused(fileName, kConversionError);
    if (compression > kBiBitfields) return Refused(fileName, kConversionError);
    if (rle && S32(info + 8) < 0) return Refused(fileName, kConversionError);  // coded files are bottom-up

    uint64_t tableEnd = kFileHeader + headerSize;
    if (compression == kBiBitfields) tableEnd += 12;  // the three masks
    if (bits <= 8) {
        // A palette has room for 2^bits colours; a count beyond that is a
        // damaged header (the decoder would read pixels as colours).
        uint64_t entries = uint64_t(1) << bits;
        if (coloursUsed > entries) return Refused(fileName, kConversionError);
        if (coloursUsed != 0) entries = coloursUsed;
        tableEnd += entries * (core ? 3 : 4);
    }
    if (tableEnd > size) return Refused(fileName, kConversionError);

    const uint32_t offset = U32(data + 10);
    const uint64_t pixelStart = offset != 0 ? offset : tableEnd;
    if (pixelStart >= size) return Refused(fileName, kConversionError);
    if (!rle) {
        const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
        if (pixelStart + stride * uint64_t(height) > size) return Refused(fileName, kConversionError);
    }
    return platform::Result();
}

}  // namespace

platform::Result DecodeBmpFile(const char* fileName, RgbImage** out) {
    *out = nullptr;
    std::string bytes;
    platform::Result read = ReadWholeFile(fileName, bytes);
    if (!read) return read;
    platform::Result checked = CheckHeaders(fileName, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!checked) return checked;

    // The file's bytes go as soon as they are decoded.
    const platform::Result decoded = platform::DecodeBmpPixels(std::move(bytes), out);
    if (!decoded) {
        return Refused(fileName, decoded.what == platform::kBmpOutOfMemory ? kOutOfMemory : kConversionError);
    }
    return platform::Result();
}
