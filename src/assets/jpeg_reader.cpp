#include "assets/jpeg_reader.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// libjpeg's header needs size_t and FILE declared before it.
extern "C" {
#include <jpeglib.h>
}

#include "platform/regular_file.h"

namespace {

// The name buffer holds base names of up to 245 characters plus ".jpg".
const size_t kNameBufferSize = 250;


// libjpeg's error manager with a way back: a rejected file ends its own
// decode, not the program. libjpeg's messages are kept, not printed: a
// file gets one line that names it, with the first complaint as its reason.
// Why a decode ended is kept in plain arrays: no C++ object is touched
// between the jump's start and its end.
struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf returnPoint;
    char firstMessage[JMSG_LENGTH_MAX];
    const char* failure;              // what ended the decode
    char failureReason[JMSG_LENGTH_MAX];  // and why
};

// Ends the decode with what went wrong and why.
[[noreturn]] void EndDecode(JpegErrorManager* manager, const char* what, const char* reason) {
    manager->failure = what;
    std::snprintf(manager->failureReason, sizeof manager->failureReason, "%s", reason);
    std::longjmp(manager->returnPoint, 1);
}

void KeepJpegMessage(j_common_ptr info) {
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    if (!manager->firstMessage[0]) (*info->err->format_message)(info, manager->firstMessage);
}

[[noreturn]] void LeaveJpegDecode(j_common_ptr info) {
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    // The error that ends the decode is the reason, not an earlier warning.
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    EndDecode(manager, "picture not loaded", text);
}

// Turns the decoded samples into R, G, B bytes: grey is repeated, and CMYK
// (stored inverted by Adobe writers, as libjpeg hands it back) is multiplied
// out.
void ExpandToRgb(const uint8_t* source, int components, bool invertedCmyk, uint8_t* target, size_t count) {
    if (components == 1) {
        for (size_t i = 0; i < count; ++i) {
            target[3 * i] = target[3 * i + 1] = target[3 * i + 2] = source[i];
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        unsigned c = source[4 * i], m = source[4 * i + 1], y = source[4 * i + 2], k = source[4 * i + 3];
        if (!invertedCmyk) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Inverted values: 255 - ink. R = (255 - C)(255 - K) / 255.
        target[3 * i] = uint8_t((c * k + 127) / 255);
        target[3 * i + 1] = uint8_t((m * k + 127) / 255);
        target[3 * i + 2] = uint8_t((y * k + 127) / 255);
    }
}

}  // namespace

platform::Result DecodeJpegFile(const char* baseName, RgbImage** out) {
    *out = nullptr;
    if (!baseName) return platform::Result::Fail("", "picture not loaded", "no file name");
    const size_t length = std::strlen(baseName);
    // Does not fit the name buffer: nothing is opened.
    if (length + 5 > kNameBufferSize)
        return platform::Result::Fail(std::string(baseName) + ".jpg", "picture not loaded", "name too long");
    char fileName[kNameBufferSize] = {};
    std::memcpy(fileName, baseName, length);
    std::memcpy(fileName + length, ".jpg", 4);

    const platform::Outcome<FILE*> opened = platform::OpenRegularFile(fileName);
    if (!opened) return platform::Result::Fail(fileName, "picture not loaded", opened.result.reason);
    FILE* file = opened.value;
    // libjpeg reads as it decodes; a file longer than any picture the
    // reader takes is refused before it starts.
    const platform::Outcome<uint64_t> fileSize = platform::OpenFileSize(file);
    if (!fileSize || fileSize.value > uint64_t(kMaxPictureFileBytes)) {
        std::fclose(file);
        const std::string why = !fileSize ? fileSize.result.reason
                                          : "file of " + std::to_string(fileSize.value) + " bytes, larger than the " +
                                                std::to_string(kMaxPictureFileBytes >> 20) + " MiB a picture file may be";
        return platform::Result::Fail(fileName, "picture not loaded", why);
    }

    jpeg_decompress_struct info;
    JpegErrorManager error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = LeaveJpegDecode;
    error.base.output_message = KeepJpegMessage;
    error.firstMessage[0] = '\0';
    error.failure = nullptr;
    error.failureReason[0] = '\0';

    // What the error path releases lives outside the jump.
    uint8_t* volatile samples = nullptr;
    JSAMPROW* volatile rows = nullptr;
    if (setjmp(error.returnPoint)) {
        std::free(rows);
        std::free(samples);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return platform::Result::Fail(fileName, error.failure, error.failureReason);
    }

    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The declared size is bounded before anything of its size is made.
    const uint64_t pixelCount = uint64_t(info.image_width) * info.image_height;
    if (pixelCount == 0 || pixelCount > uint64_t(kMaxPicturePixels) || info.image_width > kMaxPictureSide ||
        info.image_height > kMaxPictureSide) {
        // No C++ objects live across the jump back: the text is a plain array.
        char size[96];
        std::snprintf(size, sizeof size, "%u x %u pixels%s", unsigned(info.image_width), unsigned(info.image_height),
                      pixelCount == 0 ? "" : ", more than the 4194304 a picture may have");
        static_assert(kMaxPicturePixels == 4194304, "the line above names the bound");
        EndDecode(&error, pixelCount == 0 ? "picture not loaded" : "picture too large", size);
    }
    // Up to ten colour components can be declared; each takes two bytes a
    // pixel while a progressive file decodes, so only the layouts the show
    // can use get that far.
    if (info.num_components != 1 && info.num_components != 3 && info.num_components != 4) {
        char layout[32];
        std::snprintf(layout, sizeof layout, "%d components", info.num_components);
        EndDecode(&error, "unsupported colour layout", layout);
    }
    jpeg_start_decompress(&info);

    const int components = info.output_components;
    if (components != 1 && components != 3 && components != 4) {
        char layout[32];
        std::snprintf(layout, sizeof layout, "%d components", components);
        EndDecode(&error, "unsupported colour layout", layout);
    }
    const size_t rowBytes = size_t(components) * info.output_width;
    samples = static_cast<uint8_t*>(std::malloc(rowBytes * info.output_height));
    rows = static_cast<JSAMPROW*>(std::malloc(sizeof(JSAMPROW) * info.output_height));
    if (!samples || !rows) {
        EndDecode(&error, "out of memory", "");
    }
    // The file's rows run from the top; the picture's start at the bottom.
    for (JDIMENSION i = 0; i < info.output_height; ++i)
        rows[i] = samples + size_t(info.output_height - 1 - i) * rowBytes;
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, rows + info.output_scanline, info.output_height - info.output_scanline);
    }
    std::free(rows);
    rows = nullptr;
    jpeg_finish_decompress(&info);

    const int32_t width = int32_t(info.output_width);
    const int32_t height = int32_t(info.output_height);
    const bool invertedCmyk = info.saw_Adobe_marker;
    const bool damaged = error.base.num_warnings > 0;
    jpeg_destroy_decompress(&info);
    std::fclose(file);

    // From here on nothing jumps.
    uint8_t* pixels = samples;
    if (components != 3) {
        pixels = static_cast<uint8_t*>(std::malloc(size_t(pixelCount) * 3));
        if (pixels) ExpandToRgb(samples, components, invertedCmyk, pixels, size_t(pixelCount));
        std::free(samples);
    }
    // Grey and CMYK pictures arrive as RGB.
    RgbImage* image = static_cast<RgbImage*>(std::malloc(sizeof(RgbImage)));
    if (!pixels || !image) {
        std::free(pixels);
        std::free(image);
        return platform::Result::Fail(fileName, "out of memory");
    }
    image->pixels = pixels;
    image->width = width;
    image->height = height;
    *out = image;
    // A damaged file that still decodes is shown as far as it goes.
    platform::Result result;
    if (damaged) {
        result.file = fileName;
        result.what = "picture damaged, shown as decoded";
        result.reason = error.firstMessage;
    }
    return result;
}
